#pragma once
// The cached remote configuration: one value per remote key and the time of the fetch
// that produced them, saved whole as the configuration cache file. The fetcher builds
// it, DataManager stores it, and the state manager applies it at the next start.
//
// An entry the file holds as null (a record from an interrupted fetch, or a key this
// version does not know yet) is an empty std::optional, and a value's missing piece is
// an empty std::optional<std::string>: readers must check, as they must for a null in
// the game's first versions. A default-constructed record has every entry empty, like
// a freshly made record before the keys are read into it.

#include <cstdint>
#include <optional>
#include <string>

namespace game {

// One remote value split into its three comma-separated pieces; any may be absent.
class MyRemoteConfigValues {
 public:
  std::optional<std::string> state;    // "0"/"1" as a rule, or a number for version codes and limits
  std::optional<std::string> content;  // text or link the value carries
  std::optional<std::string> extras;   // a second text or link

  friend bool operator==(const MyRemoteConfigValues&, const MyRemoteConfigValues&) = default;
};

class MyAllRemoteConfigData {
 public:
  // Local time of the fetch in the platform's date-time ticks (100 ns since 1 January of
  // year 1); 0 in the built-in defaults.
  std::int64_t last_date = 0;
  // The entries in the order the file lists them (that order is part of the format).
  std::optional<MyRemoteConfigValues> disable_save_progress_option;
  std::optional<MyRemoteConfigValues> config_version;
  std::optional<MyRemoteConfigValues> other_data;  // key "other"
  std::optional<MyRemoteConfigValues> any_announcement;
  std::optional<MyRemoteConfigValues> promote_new_app;
  std::optional<MyRemoteConfigValues> request_rating;
  std::optional<MyRemoteConfigValues> disable_remote_config_comm;
  std::optional<MyRemoteConfigValues> disable_leaderboard;
  std::optional<MyRemoteConfigValues> hide_dev_quotes;
  std::optional<MyRemoteConfigValues> hide_developer_twt;
  std::optional<MyRemoteConfigValues> hide_developer_yt;
  std::optional<MyRemoteConfigValues> force_update;
  std::optional<MyRemoteConfigValues> mute_all_sounds;
  std::optional<MyRemoteConfigValues> is_new_app_version_available;
  std::optional<MyRemoteConfigValues> disable_firebase_custom_logger;
  std::optional<MyRemoteConfigValues> disable_screenshot_sharing;
  std::optional<MyRemoteConfigValues> leaderboard_fetch_limit;

  static constexpr std::size_t kEntryCount = 17;

  // Calls visit(memberName, entry) for the seventeen entries in file order (last_date,
  // which is no entry, is left out), so the file mapper and the save tool cannot drift
  // from the declaration above.
  template <class Self, class Visitor>
  static void Entries(Self& self, Visitor&& visit) {
    visit("disable_save_progress_option", self.disable_save_progress_option);
    visit("config_version", self.config_version);
    visit("other_data", self.other_data);
    visit("any_announcement", self.any_announcement);
    visit("promote_new_app", self.promote_new_app);
    visit("request_rating", self.request_rating);
    visit("disable_remote_config_comm", self.disable_remote_config_comm);
    visit("disable_leaderboard", self.disable_leaderboard);
    visit("hide_dev_quotes", self.hide_dev_quotes);
    visit("hide_developer_twt", self.hide_developer_twt);
    visit("hide_developer_yt", self.hide_developer_yt);
    visit("force_update", self.force_update);
    visit("mute_all_sounds", self.mute_all_sounds);
    visit("is_new_app_version_available", self.is_new_app_version_available);
    visit("disable_firebase_custom_logger", self.disable_firebase_custom_logger);
    visit("disable_screenshot_sharing", self.disable_screenshot_sharing);
    visit("leaderboard_fetch_limit", self.leaderboard_fetch_limit);
  }

  friend bool operator==(const MyAllRemoteConfigData&, const MyAllRemoteConfigData&) = default;
};

}  // namespace game
