#pragma once
// The remote configuration the service hands the game: the seventeen keys it reads, each
// with its built-in default text ("state,content,extras"). A stored configuration that
// lacks a key serves that key's default, so the game always reads all seventeen.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct RemoteConfigKey {
  std::string_view key;
  std::string defaultValue;
};

// In the order the game declares them.
[[nodiscard]] const std::vector<RemoteConfigKey>& RemoteConfigKeys();
[[nodiscard]] bool IsRemoteConfigKey(std::string_view key);
// config with every missing key set to its default; keys the game does not read dropped.
[[nodiscard]] std::map<std::string, std::string> CompleteConfig(
    const std::map<std::string, std::string>& config);

// Longest value text accepted for one key.
inline constexpr std::size_t kMaxConfigValueBytes = 4096;

}  // namespace server
