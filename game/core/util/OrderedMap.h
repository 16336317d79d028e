#pragma once
// A small map that keeps its keys in the order they were first added, as the
// game's tables of worlds and widths need: the world manager draws a world by its
// position in the run's table, and saved games list worlds in the order the run
// met them. A run's tables hold a few dozen entries, but a saved file may hold many
// thousands (from another version, or edited): look-up goes through a hash index, so
// filling a table from a file takes time in proportion to its size.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

template <class Key, class Value>
class OrderedMap {
 public:
  using Entry = std::pair<Key, Value>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) (*this)[e.first] = e.second;
  }

  // The value for key, added at the end (default-constructed) if absent.
  Value& operator[](const Key& key) {
    const auto [slot, added] = index.try_emplace(key, entries.size());
    if (!added) return entries[slot->second].second;
    try {
      return entries.emplace_back(key, Value{}).second;
    } catch (...) {
      index.erase(slot);
      throw;
    }
  }
  [[nodiscard]] iterator find(const Key& key) {
    const auto slot = index.find(key);
    return slot == index.end() ? end() : begin() + static_cast<std::ptrdiff_t>(slot->second);
  }
  [[nodiscard]] const_iterator find(const Key& key) const {
    const auto slot = index.find(key);
    return slot == index.end() ? end() : begin() + static_cast<std::ptrdiff_t>(slot->second);
  }
  [[nodiscard]] bool contains(const Key& key) const { return find(key) != end(); }
  [[nodiscard]] const Value& at(const Key& key) const { return find(key)->second; }
  [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries.empty(); }
  void clear() noexcept {
    entries.clear();
    index.clear();
  }

  iterator begin() noexcept { return entries.begin(); }
  iterator end() noexcept { return entries.end(); }
  const_iterator begin() const noexcept { return entries.begin(); }
  const_iterator end() const noexcept { return entries.end(); }

  // Same entries in the same order (the index follows from them).
  bool operator==(const OrderedMap& other) const { return entries == other.entries; }

 private:
  std::vector<Entry> entries;
  std::unordered_map<Key, std::size_t> index;  // key -> its position in entries
};

}  // namespace game
