/*
 * Keeps the nodes in one vector and reaches them two ways: through a tree linked by node numbers,
 * for order and rank, and through the hash table slots_, for lookup by id. Set and Remove change
 * both, so that between calls the tree holds exactly the players in the table. A changed standing
 * is taken out of the tree and put back by Split and Merge, while its node number and table slot
 * stay. Numbers of removed nodes wait in freeNodes_ for the next new player.
 */
#include "server/RankIndex.h"

#include <algorithm>
#include <stdexcept>

namespace server {

// The slot count must stay a power of two, since SlotOf masks the hash with size - 1. The fixed
// seed makes the same calls build the same tree.
RankIndex::RankIndex() : slots_(16, -1), priorities_(0x5eedu) {}

// The probe ends because AddPlayer keeps at least half of the slots empty. With 16 slots, a player
// whose slot 15 is taken is looked for next in slot 0.
std::size_t RankIndex::SlotOf(std::string_view playerId) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(playerId)&mask;
  while (slots_[slot] >= 0 && nodes_[slots_[slot]].Id() != playerId) slot = (slot + 1) & mask;
  return slot;
}

std::int32_t RankIndex::NodeOf(std::string_view playerId) const noexcept { return slots_[SlotOf(playerId)]; }

// The node's id must be filled in and not yet be in the table. With 16 slots the ninth player
// gives 18 > 16, so the table doubles to 32 and the earlier players are placed again, as their
// slots depend on the mask.
void RankIndex::AddPlayer(std::int32_t node) {
  if ((players_ + 1) * 2 > slots_.size()) {
    std::vector<std::int32_t> old(slots_.size() * 2, -1);
    old.swap(slots_);
    for (const std::int32_t n : old) {
      if (n >= 0) slots_[SlotOf(nodes_[n].Id())] = n;
    }
  }
  slots_[SlotOf(nodes_[node].Id())] = node;
  ++players_;
}

void RankIndex::ErasePlayer(std::size_t slot) {
  // Backward-shift deletion: the players after the hole that would not be found past it
  // move into it, so no tombstones pile up.
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = slot;
  std::size_t next = (hole + 1) & mask;
  while (slots_[next] >= 0) {
    // With 16 slots, hole 14 and next 0, a player with home 15 stays, as its probe never crosses
    // the hole; one with home 14 moves into it.
    const std::size_t home = std::hash<std::string_view>{}(nodes_[slots_[next]].Id()) & mask;
    // Moves when its home is not within (hole, next], cyclically.
    const bool reachable = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (!reachable) {
      slots_[hole] = slots_[next];
      hole = next;
    }
    next = (next + 1) & mask;
  }
  slots_[hole] = -1;
  --players_;
}

// Both children must have their right size already, so callers work from the bottom up.
void RankIndex::Update(std::int32_t n) noexcept {
  nodes_[n].size = 1 + SizeOf(nodes_[n].left) + SizeOf(nodes_[n].right);
}

// A key equal to the given one goes to rest. Only one path is walked, and the sizes along it are
// mended on the way back up.
void RankIndex::Split(std::int32_t t, const Key& key, std::int32_t& before, std::int32_t& rest) {
  if (t < 0) {
    before = rest = -1;
    return;
  }
  if (Before(nodes_[t].key, key)) {
    std::int32_t r = -1;
    Split(nodes_[t].right, key, r, rest);
    nodes_[t].right = r;
    Update(t);
    before = t;
  } else {
    std::int32_t l = -1;
    Split(nodes_[t].left, key, before, l);
    nodes_[t].left = l;
    Update(t);
    rest = t;
  }
}

// Every key in a must come before every key in b: only priorities are compared here, so a wrong
// order would go unnoticed and spoil the ranks. The higher random priority becomes the root, which
// keeps the tree shallow.
std::int32_t RankIndex::Merge(std::int32_t a, std::int32_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  if (nodes_[a].priority > nodes_[b].priority) {
    nodes_[a].right = Merge(nodes_[a].right, b);
    Update(a);
    return a;
  }
  nodes_[b].left = Merge(a, nodes_[b].left);
  Update(b);
  return b;
}

// Matches on value and seq alone, so no two players in the tree may share both. The node's merged
// subtrees take its place; a key that is not there leaves the tree as it was.
std::int32_t RankIndex::EraseKey(std::int32_t t, const Key& key) {
  if (t < 0) return t;
  Node& n = nodes_[t];
  if (n.key.value == key.value && n.key.seq == key.seq) {
    return Merge(n.left, n.right);
  }
  if (Before(key, n.key)) {
    const std::int32_t l = EraseKey(n.left, key);
    nodes_[t].left = l;
  } else {
    const std::int32_t r = EraseKey(n.right, key);
    nodes_[t].right = r;
  }
  Update(t);
  return t;
}

void RankIndex::Set(std::string_view playerId, std::int64_t value, std::int64_t seq,
                    std::string_view displayName) {
  // Must come before the copy into the node's id array, which has room for just this many bytes.
  if (playerId.size() > kMaxIdBytes) throw std::invalid_argument("a player id longer than 32 bytes");
  const Key key{value, seq};
  std::int32_t slot = NodeOf(playerId);
  if (slot >= 0) {
    Node& n = nodes_[slot];
    if (!displayName.empty()) n.displayName = displayName;
    // An unchanged standing needs no tree work; a new name has been stored by now.
    if (n.key.value == value && n.key.seq == seq) return;
    root_ = EraseKey(root_, n.key);
  } else {
    if (!freeNodes_.empty()) {
      slot = freeNodes_.back();
      freeNodes_.pop_back();
    } else {
      slot = static_cast<std::int32_t>(nodes_.size());
      nodes_.emplace_back();
    }
    Node& n = nodes_[slot];
    n.idLength = static_cast<std::uint8_t>(playerId.size());
    std::copy(playerId.begin(), playerId.end(), n.id);
    n.displayName = displayName;
    AddPlayer(slot);
  }
  Node& n = nodes_[slot];
  n.key = key;
  n.priority = static_cast<std::uint32_t>(priorities_());
  n.size = 1;
  n.left = n.right = -1;
  // The node rejoins as a tree of one. With values 90, 70 and 50 and a new 60, Split gives {90,
  // 70} and {50}, and the two merges put 60 between them.
  std::int32_t before = -1, rest = -1;
  Split(root_, key, before, rest);
  root_ = Merge(Merge(before, slot), rest);
}

bool RankIndex::Rename(std::string_view playerId, std::string_view displayName) {
  const std::int32_t node = NodeOf(playerId);
  if (node < 0) return false;
  nodes_[node].displayName = displayName;
  return true;
}

bool RankIndex::Remove(std::string_view playerId) {
  const std::size_t slot = SlotOf(playerId);
  const std::int32_t node = slots_[slot];
  if (node < 0) return false;
  // Unlinked while the node still holds its key, and before its number goes to freeNodes_, from
  // where Set may reuse it.
  root_ = EraseKey(root_, nodes_[node].key);
  ErasePlayer(slot);
  nodes_[node].idLength = 0;
  nodes_[node].displayName = std::string();
  freeNodes_.push_back(node);
  return true;
}

// Counts the keys before this one by whole left subtrees. With 70 at the root over 90 and 50,
// ranking 50 counts 70 and 90, goes right and returns 3.
std::int64_t RankIndex::RankOf(const Key& key) const noexcept {
  std::int64_t before = 0;
  std::int32_t t = root_;
  while (t >= 0) {
    const Node& n = nodes_[t];
    if (Before(n.key, key)) {
      before += SizeOf(n.left) + 1;
      t = n.right;
    } else {
      t = n.left;
    }
  }
  return before + 1;
}

// In that same tree, rank 3 is past the left subtree and the root, so it becomes rank 1 of the
// right subtree, which is 50. A rank outside 1 to the tree's size ends at -1.
std::int32_t RankIndex::NodeAt(std::int64_t rank) const noexcept {
  std::int32_t t = root_;
  while (t >= 0) {
    const std::int64_t leftSize = SizeOf(nodes_[t].left);
    if (rank <= leftSize) {
      t = nodes_[t].left;
    } else if (rank == leftSize + 1) {
      return t;
    } else {
      rank -= leftSize + 1;
      t = nodes_[t].right;
    }
  }
  return -1;
}

std::optional<RankedEntry> RankIndex::Find(std::string_view playerId) const {
  const std::int32_t node = NodeOf(playerId);
  if (node < 0) return std::nullopt;
  const Node& n = nodes_[node];
  return RankedEntry{std::string(n.Id()), n.key.value, n.key.seq, RankOf(n.key), n.displayName};
}

std::optional<std::int64_t> RankIndex::SeqOf(std::string_view playerId) const {
  const std::int32_t node = NodeOf(playerId);
  if (node < 0) return std::nullopt;
  return nodes_[node].key.seq;
}

std::vector<RankedEntry> RankIndex::Page(std::int64_t first, std::int64_t count) const {
  std::vector<RankedEntry> page;
  const std::int64_t size = static_cast<std::int64_t>(Size());
  // Raised to 1 before last is worked out, so first -3 with count 5 gives ranks 1 to 5. Both ends
  // then lie within the board, and NodeAt finds a node for each rank.
  first = std::max<std::int64_t>(first, 1);
  const std::int64_t last = std::min(size, first + count - 1);
  if (count <= 0 || first > last) return page;
  page.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int64_t rank = first; rank <= last; ++rank) {
    const Node& n = nodes_[NodeAt(rank)];
    page.push_back(RankedEntry{std::string(n.Id()), n.key.value, n.key.seq, rank, n.displayName});
  }
  return page;
}

}  // namespace server
