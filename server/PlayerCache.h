#pragma once
// Which player a bearer token names, remembered for the players seen recently so that an
// authenticated request needs no query. A token's player never changes, so an entry is
// never stale; the table is bounded: entries live in two generations, a lookup moves an
// entry into the current one, and when the current one is full the older one is dropped
// and the current one becomes it. So the players of the last while stay, whatever the
// number of players, and an unknown token costs one query each time.
// Thread-safe: the entries are spread over shards, each with its own lock.

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/Store.h"

namespace server {

class PlayerCache {
 public:
  // limit: the players remembered at most (both generations together).
  explicit PlayerCache(Store& store, std::size_t limit = 400000);

  // The id of the player the token hash names, from memory or else the store; nothing
  // when no player has it.
  [[nodiscard]] std::optional<std::string> PlayerOfToken(const std::string& tokenHash);
  // Whether the token hash's player is remembered (no query).
  [[nodiscard]] bool Remembers(const std::string& tokenHash);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Table = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;
  struct Shard {
    std::mutex mutex;
    Table current;
    Table older;
  };
  static constexpr std::size_t kShards = 32;
  Shard& ShardOf(std::string_view key) { return shards_[Hash{}(key) % kShards]; }
  void Remember(Shard& shard, std::string key, std::string value);

  Store& store_;
  std::size_t generationLimit_;  // per shard and generation
  std::array<Shard, kShards> shards_;
};

}  // namespace server
