/*
 * Answers token lookups from memory first and from the store on a miss. Both paths end in
 * Remember, which is where generations turn over. Each shard turns over by itself, when its own
 * current table fills.
 */
#include "server/PlayerCache.h"

#include <algorithm>

namespace server {

// The default 400000 gives 400000 / 32 / 2 = 6250 entries per table.
PlayerCache::PlayerCache(Store& store, std::size_t limit)
    : store_(store), generationLimit_(std::max<std::size_t>(1, limit / kShards / 2)) {}

// The caller holds the shard's mutex.
void PlayerCache::Remember(Shard& shard, std::string key, std::string value) {
  if (shard.current.size() >= generationLimit_) {
    shard.older = std::move(shard.current);
    shard.current = Table();
    shard.current.reserve(generationLimit_);
  }
  shard.current.insert_or_assign(std::move(key), std::move(value));
}

std::optional<std::string> PlayerCache::PlayerOfToken(const std::string& tokenHash) {
  Shard& shard = ShardOf(tokenHash);
  {
    std::lock_guard lock(shard.mutex);
    if (const auto it = shard.current.find(tokenHash); it != shard.current.end()) return it->second;
    if (auto old = shard.older.find(tokenHash); old != shard.older.end()) {
      // Seen again: into the current generation, so that it outlives the older one.
      auto entry = shard.older.extract(old);
      // Copied before the move below empties it.
      std::string player = entry.mapped();
      Remember(shard, std::move(entry.key()), std::move(entry.mapped()));
      return player;
    }
  }
  // Queried without the lock, so a slow store does not hold up the shard's other lookups.
  const auto player = store_.FindPlayerByTokenHash(tokenHash);
  if (!player) return std::nullopt;
  std::lock_guard lock(shard.mutex);
  Remember(shard, tokenHash, player->id);
  return player->id;
}

bool PlayerCache::Remembers(const std::string& tokenHash) {
  Shard& shard = ShardOf(tokenHash);
  std::lock_guard lock(shard.mutex);
  return shard.current.contains(tokenHash) || shard.older.contains(tokenHash);
}

}  // namespace server
