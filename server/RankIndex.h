#pragma once
// One board's standings in memory: every player's best value, ordered best first, with
// equal values ordered by who reached them first (the lower sequence number of the
// upload). A treap whose nodes count their subtree, so the rank of any player and the
// entry at any rank are found in O(log n) whatever the board's size; a count over the
// whole board per request would not keep up with a million players.
// Compact, for boards of millions: a player's id is kept in its node (ids are at most 32
// bytes: the store's are 32 hex digits), and the players are found through an
// open-addressing table of node numbers, 8 bytes or so a player, instead of a map whose
// every entry is a separate allocation with a copy of the id.
// Not thread-safe: the Leaderboards that owns it guards it with its index lock.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

struct RankedEntry {
  std::string playerId;
  std::int64_t value = 0;
  std::int64_t seq = 0;     // when the value was reached; lower ranks first among equals
  std::int64_t rank = 0;    // 1 = first
  std::string displayName;  // as the board shows it
};

class RankIndex {
 public:
  RankIndex();

  // Longest player id the index keeps.
  static constexpr std::size_t kMaxIdBytes = 32;

  // Sets the player's standing to value/seq, replacing any earlier one (the caller decides
  // whether the new value is better; the index keeps whatever it is told). An empty
  // displayName keeps the one the player had. Throws std::invalid_argument for an id
  // longer than kMaxIdBytes.
  void Set(std::string_view playerId, std::int64_t value, std::int64_t seq,
           std::string_view displayName = {});
  // Changes the name the board shows for the player. False when the player is not on it.
  bool Rename(std::string_view playerId, std::string_view displayName);
  // Takes the player off the board. False when the player was not on it.
  bool Remove(std::string_view playerId);

  [[nodiscard]] std::size_t Size() const noexcept { return players_; }
  // The player's entry with its rank, or nothing when the player is not on the board.
  [[nodiscard]] std::optional<RankedEntry> Find(std::string_view playerId) const;
  // Up to count entries starting at rank first (1-based), best first.
  [[nodiscard]] std::vector<RankedEntry> Page(std::int64_t first, std::int64_t count) const;
  // The sequence number of the player's standing, without the cost of ranking it.
  [[nodiscard]] std::optional<std::int64_t> SeqOf(std::string_view playerId) const;

 private:
  struct Key {
    std::int64_t value;
    std::int64_t seq;
  };
  struct Node {
    Key key;
    std::uint32_t priority;
    std::uint32_t size;
    std::int32_t left;
    std::int32_t right;
    std::uint8_t idLength;
    char id[kMaxIdBytes];
    std::string displayName;
    [[nodiscard]] std::string_view Id() const noexcept { return {id, idLength}; }
  };

  // Best first: a higher value, then an earlier sequence number.
  static bool Before(const Key& a, const Key& b) noexcept {
    return a.value != b.value ? a.value > b.value : a.seq < b.seq;
  }
  [[nodiscard]] std::uint32_t SizeOf(std::int32_t n) const noexcept { return n < 0 ? 0 : nodes_[n].size; }
  void Update(std::int32_t n) noexcept;
  // Splits tree t into the keys before key and the rest.
  void Split(std::int32_t t, const Key& key, std::int32_t& before, std::int32_t& rest);
  std::int32_t Merge(std::int32_t a, std::int32_t b);
  // Takes the node with key out of tree t (not freed); the new root.
  std::int32_t EraseKey(std::int32_t t, const Key& key);
  [[nodiscard]] std::int64_t RankOf(const Key& key) const noexcept;
  [[nodiscard]] std::int32_t NodeAt(std::int64_t rank) const noexcept;

  std::vector<Node> nodes_;
  std::vector<std::int32_t> freeNodes_;
  std::int32_t root_ = -1;
  // The player table: linear probing over a power-of-two number of slots, each a node
  // number or -1, at most half full.
  [[nodiscard]] std::size_t SlotOf(
      std::string_view playerId) const noexcept;  // its slot, or the empty one where it would go
  [[nodiscard]] std::int32_t NodeOf(std::string_view playerId) const noexcept;  // -1: not on the board
  void AddPlayer(std::int32_t node);
  void ErasePlayer(std::size_t slot);
  std::vector<std::int32_t> slots_;
  std::size_t players_ = 0;
  std::mt19937 priorities_;
};

}  // namespace server
