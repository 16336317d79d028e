#include "server/RankIndex.h"

#include <algorithm>

namespace server {

RankIndex::RankIndex() : priorities_(0x5eedu) {}

void RankIndex::Update(std::int32_t n) noexcept {
  nodes_[n].size = 1 + SizeOf(nodes_[n].left) + SizeOf(nodes_[n].right);
}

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
  const Key key{value, seq};
  auto it = byPlayer_.find(playerId);
  std::int32_t slot;
  if (it != byPlayer_.end()) {
    slot = it->second;
    Node& n = nodes_[slot];
    if (!displayName.empty()) n.displayName = displayName;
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
    nodes_[slot].playerId = playerId;
    nodes_[slot].displayName = displayName;
    byPlayer_.emplace(std::string(playerId), slot);
  }
  Node& n = nodes_[slot];
  n.key = key;
  n.priority = static_cast<std::uint32_t>(priorities_());
  n.size = 1;
  n.left = n.right = -1;
  std::int32_t before = -1, rest = -1;
  Split(root_, key, before, rest);
  root_ = Merge(Merge(before, slot), rest);
}

bool RankIndex::Rename(std::string_view playerId, std::string_view displayName) {
  auto it = byPlayer_.find(playerId);
  if (it == byPlayer_.end()) return false;
  nodes_[it->second].displayName = displayName;
  return true;
}

bool RankIndex::Remove(std::string_view playerId) {
  auto it = byPlayer_.find(playerId);
  if (it == byPlayer_.end()) return false;
  const std::int32_t slot = it->second;
  root_ = EraseKey(root_, nodes_[slot].key);
  nodes_[slot].playerId = std::string();
  nodes_[slot].displayName = std::string();
  freeNodes_.push_back(slot);
  byPlayer_.erase(it);
  return true;
}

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
  auto it = byPlayer_.find(playerId);
  if (it == byPlayer_.end()) return std::nullopt;
  const Node& n = nodes_[it->second];
  return RankedEntry{n.playerId, n.key.value, n.key.seq, RankOf(n.key), n.displayName};
}

std::optional<std::int64_t> RankIndex::SeqOf(std::string_view playerId) const {
  auto it = byPlayer_.find(playerId);
  if (it == byPlayer_.end()) return std::nullopt;
  return nodes_[it->second].key.seq;
}

std::vector<RankedEntry> RankIndex::Page(std::int64_t first, std::int64_t count) const {
  std::vector<RankedEntry> page;
  const std::int64_t size = static_cast<std::int64_t>(Size());
  first = std::max<std::int64_t>(first, 1);
  const std::int64_t last = std::min(size, first + count - 1);
  if (count <= 0 || first > last) return page;
  page.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int64_t rank = first; rank <= last; ++rank) {
    const Node& n = nodes_[NodeAt(rank)];
    page.push_back(RankedEntry{n.playerId, n.key.value, n.key.seq, rank, n.displayName});
  }
  return page;
}

}  // namespace server
