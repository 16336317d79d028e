#pragma once
// What the service remembers of players between requests, so that a read needs no
// query: which player a token hash names, and the display names shown on board pages.
// A name is reused for the name TTL (a rename on another instance shows here within
// it); a token's player never changes, so it is kept as long as there is room.
// Bounded: each table is cleared when it is full.
// Thread-safe: each table has its own lock.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RankIndex.h"
#include "server/Store.h"

namespace server {

class PlayerCache {
 public:
  PlayerCache(Store& store, std::chrono::milliseconds nameTtl);

  // The id of the player the token hash names, from memory or else the store; nothing
  // when no player has it.
  [[nodiscard]] std::optional<std::string> PlayerOfToken(const std::string& tokenHash);
  // The display names of the entries' players, those not remembered read in one query.
  [[nodiscard]] std::unordered_map<std::string, std::string> NamesOf(const std::vector<RankedEntry>& entries);
  // Forgets the player's name (renamed here: this instance's pages show the new one at once).
  void ForgetName(const std::string& playerId);

 private:
  static constexpr std::size_t kTokenLimit = 200000;
  static constexpr std::size_t kNameLimit = 200000;
  struct CachedName {
    std::string name;
    std::chrono::steady_clock::time_point expires;
  };

  Store& store_;
  std::chrono::milliseconds nameTtl_;
  std::mutex nameMutex_;
  std::unordered_map<std::string, CachedName> nameOfPlayer_;
  std::mutex tokenMutex_;
  std::unordered_map<std::string, std::string> playerOfTokenHash_;
};

}  // namespace server
