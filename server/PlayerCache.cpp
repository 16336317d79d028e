#include "server/PlayerCache.h"

namespace server {

PlayerCache::PlayerCache(Store& store, std::chrono::milliseconds nameTtl)
    : store_(store), nameTtl_(nameTtl) {}

std::optional<std::string> PlayerCache::PlayerOfToken(const std::string& tokenHash) {
  {
    std::lock_guard lock(tokenMutex_);
    const auto it = playerOfTokenHash_.find(tokenHash);
    if (it != playerOfTokenHash_.end()) return it->second;
  }
  const auto player = store_.FindPlayerByTokenHash(tokenHash);
  if (!player) return std::nullopt;
  std::lock_guard lock(tokenMutex_);
  if (playerOfTokenHash_.size() >= kTokenLimit) playerOfTokenHash_.clear();
  playerOfTokenHash_.emplace(tokenHash, player->id);
  return player->id;
}

std::unordered_map<std::string, std::string> PlayerCache::NamesOf(const std::vector<RankedEntry>& entries) {
  std::unordered_map<std::string, std::string> names;
  std::vector<std::string> missing;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(nameMutex_);
    for (const auto& e : entries) {
      const auto it = nameOfPlayer_.find(e.playerId);
      if (it != nameOfPlayer_.end() && it->second.expires > now) {
        names.emplace(e.playerId, it->second.name);
      } else {
        missing.push_back(e.playerId);
      }
    }
  }
  if (missing.empty()) return names;
  auto found = store_.FindPlayers(missing);
  std::lock_guard lock(nameMutex_);
  if (nameOfPlayer_.size() + found.size() > kNameLimit) nameOfPlayer_.clear();
  for (auto& p : found) {
    if (nameTtl_.count() > 0) nameOfPlayer_[p.id] = CachedName{p.displayName, now + nameTtl_};
    names.emplace(std::move(p.id), std::move(p.displayName));
  }
  return names;
}

void PlayerCache::ForgetName(const std::string& playerId) {
  std::lock_guard lock(nameMutex_);
  nameOfPlayer_.erase(playerId);
}

}  // namespace server
