#include "server/RemoteConfig.h"

#include <algorithm>

#include "game/services/ConfigStates.h"

namespace server {

const std::vector<RemoteConfigKey>& RemoteConfigKeys() {
  using game::ConfigStates;
  static const std::vector<RemoteConfigKey> keys = {
      {"config_version", "0,Default0.1"},
      {"disable_save_progress_option", "0,Default"},
      {"other", "0,Default"},
      {"any_announcement", "0,Default"},
      {"promote_new_app", "0,Default"},
      {"request_rating", "0,Default"},
      {"disable_remote_config_comm", "0,0"},
      {"disable_leaderboard", "0,Default"},
      {"hide_dev_quotes", "0," + std::string(ConfigStates::kDefaultQuote)},
      {"disable_firebase_custom_logger", "0,Default"},
      {"disable_screenshot_sharing", "0,Default"},
      {"leaderboard_fetch_limit", "1,Default"},
      {"hide_developer_twt", "0," + std::string(ConfigStates::kDefaultDevLink1)},
      {"hide_developer_yt", "0," + std::string(ConfigStates::kDefaultDevLink2)},
      {"force_update", "0,Game version is Up-to-date"},
      {"mute_all_sounds", "0,Default"},
      {"is_new_app_version_available", "0,Game version is Up-to-date"},
  };
  return keys;
}

bool IsRemoteConfigKey(std::string_view key) {
  const auto& keys = RemoteConfigKeys();
  return std::any_of(keys.begin(), keys.end(), [&](const RemoteConfigKey& k) { return k.key == key; });
}

std::map<std::string, std::string> CompleteConfig(const std::map<std::string, std::string>& config) {
  std::map<std::string, std::string> complete;
  for (const auto& k : RemoteConfigKeys()) {
    const auto it = config.find(std::string(k.key));
    complete[std::string(k.key)] = it != config.end() ? it->second : k.defaultValue;
  }
  return complete;
}

}  // namespace server
