/*
 * Builds the key list once from the game's table; the key check and the filling of a stored
 * configuration both walk that one list.
 */
#include "server/RemoteConfig.h"

#include <algorithm>

#include "game/config_keys/MyRemoteConfigKeys.h"

namespace server {

const std::vector<RemoteConfigKey>& RemoteConfigKeys() {
  // The game's own key table: the service serves exactly the defaults the game falls back on.
  static const std::vector<RemoteConfigKey> keys = [] {
    // The default text is copied but the key is only viewed, so the table's key text must outlive
    // this list.
    std::vector<RemoteConfigKey> list;
    for (const auto& key : game::Constants::MyRemoteConfigKeys::All)
      list.push_back({key.keyString, std::string(key.defaultValueString)});
    return list;
  }();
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
    // A key stored with an empty value counts as present and keeps it.
    complete[std::string(k.key)] = it != config.end() ? it->second : k.defaultValue;
  }
  return complete;
}

}  // namespace server
