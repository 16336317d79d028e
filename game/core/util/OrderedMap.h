#pragma once
// A small map that keeps its keys in the order they were first added, as the
// game's tables of worlds and widths need: the world manager draws a world by its
// position in the run's table, and saved games list worlds in the order the run
// met them. Look-up is linear; the tables hold at most a few dozen entries.

#include <algorithm>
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
    if (auto it = find(key); it != end()) return it->second;
    return entries.emplace_back(key, Value{}).second;
  }
  [[nodiscard]] iterator find(const Key& key) {
    return std::find_if(begin(), end(), [&](const Entry& e) { return e.first == key; });
  }
  [[nodiscard]] const_iterator find(const Key& key) const {
    return std::find_if(begin(), end(), [&](const Entry& e) { return e.first == key; });
  }
  [[nodiscard]] bool contains(const Key& key) const { return find(key) != end(); }
  [[nodiscard]] const Value& at(const Key& key) const { return find(key)->second; }
  [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries.empty(); }
  void clear() noexcept { entries.clear(); }

  iterator begin() noexcept { return entries.begin(); }
  iterator end() noexcept { return entries.end(); }
  const_iterator begin() const noexcept { return entries.begin(); }
  const_iterator end() const noexcept { return entries.end(); }

  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries;
};

}  // namespace game
