#pragma once
// The seventeen keys of the remote configuration: each key's name at the service and its
// built-in default, a text "state,content[,extras]" in the configuration's value format.
// The defaults are what a game that never fetched runs on; only config_version also
// serves as the client's own default. Declaration order is the table's order.

#include <array>
#include <string_view>

namespace game::Constants {

struct MyRemoteConfigStructure {
  std::string_view keyString;
  std::string_view defaultValueString;
};

struct MyRemoteConfigKeys {
  static constexpr MyRemoteConfigStructure CONFIG_VERSION{"config_version", "0,Default0.1"};
  static constexpr MyRemoteConfigStructure DISABLE_SAVE_PROGRESS_OPTION{"disable_save_progress_option",
                                                                        "0,Default"};
  static constexpr MyRemoteConfigStructure OTHER{"other", "0,Default"};
  static constexpr MyRemoteConfigStructure ANY_ANNOUNCEMENT{"any_announcement", "0,Default"};
  static constexpr MyRemoteConfigStructure PROMOTE_NEW_APP{"promote_new_app", "0,Default"};
  static constexpr MyRemoteConfigStructure REQUEST_RATING{"request_rating", "0,Default"};
  // "0,0": fetching allowed, no pause.
  static constexpr MyRemoteConfigStructure DISABLE_REMOTE_CONFIG_COMM{"disable_remote_config_comm", "0,0"};
  static constexpr MyRemoteConfigStructure DISABLE_LEADERBOARD{"disable_leaderboard", "0,Default"};
  static constexpr MyRemoteConfigStructure HIDE_DEV_QUOTES{
      "hide_dev_quotes",
      "0,Hey there! Thank you for playing Fernhollow. It was quite fun making this game. If you like this "
      "game "
      "Please rate it in play store. It helps a lot. And you can find me at below links. Have a Nice day"};
  static constexpr MyRemoteConfigStructure DISABLE_FIREBASE_CUSTOM_LOGGER{"disable_firebase_custom_logger",
                                                                          "0,Default"};
  static constexpr MyRemoteConfigStructure DISABLE_SCREEN_SHOT_SHARING{"disable_screenshot_sharing",
                                                                       "0,Default"};
  // State "1": one row of the top-score download unless the service says more.
  static constexpr MyRemoteConfigStructure LEADERBOARD_FETCH_LIMIT{"leaderboard_fetch_limit", "1,Default"};
  // The developer's social-network profile and video channel, linked from the about screen.
  static constexpr MyRemoteConfigStructure HIDE_DEVELOPER_TWT{"hide_developer_twt",
                                                              "0,https://social.example/@fernhollow_dev"};
  static constexpr MyRemoteConfigStructure HIDE_DEVELOPER_YT{"hide_developer_yt",
                                                             "0,https://video.example/@fernhollow_dev"};
  static constexpr MyRemoteConfigStructure FORCE_UPDATE{"force_update", "0,Game version is Up-to-date"};
  static constexpr MyRemoteConfigStructure MUTE_ALL_SOUNDS{"mute_all_sounds", "0,Default"};
  static constexpr MyRemoteConfigStructure IS_NEW_VERSION_AVAILABLE{"is_new_app_version_available",
                                                                    "0,Game version is Up-to-date"};

  static constexpr std::array<MyRemoteConfigStructure, 17> All = {
      CONFIG_VERSION,
      DISABLE_SAVE_PROGRESS_OPTION,
      OTHER,
      ANY_ANNOUNCEMENT,
      PROMOTE_NEW_APP,
      REQUEST_RATING,
      DISABLE_REMOTE_CONFIG_COMM,
      DISABLE_LEADERBOARD,
      HIDE_DEV_QUOTES,
      DISABLE_FIREBASE_CUSTOM_LOGGER,
      DISABLE_SCREEN_SHOT_SHARING,
      LEADERBOARD_FETCH_LIMIT,
      HIDE_DEVELOPER_TWT,
      HIDE_DEVELOPER_YT,
      FORCE_UPDATE,
      MUTE_ALL_SOUNDS,
      IS_NEW_VERSION_AVAILABLE,
  };
};

}  // namespace game::Constants
