#pragma once
// The values of one class object or array of a Graph: a vector of Values that keeps up to
// four of them inside itself. Most objects of a save are small (a pair of a dictionary, a
// list of a few ints, the dictionary object itself), so most need no heap block of their
// own; longer ones move to the heap like a std::vector. Owns its values; the interface is
// the part of std::vector's that building and reading graphs uses.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/serialization/NrbfValue.h"

namespace engine::nrbf {

class ValueList {
 public:
  static constexpr std::size_t kInlineCapacity = 4;

  ValueList() noexcept = default;
  // `count` nulls.
  explicit ValueList(std::size_t count) { resize(count); }
  ValueList(std::initializer_list<Value> values) { assign(values.begin(), values.end()); }
  template <class Iterator>
  ValueList(Iterator first, Iterator last) {
    assign(first, last);
  }
  ValueList(const ValueList& other) { assign(other.begin(), other.end()); }
  ValueList(ValueList&& other) noexcept { Take(other); }
  ValueList& operator=(const ValueList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ValueList& operator=(ValueList&& other) noexcept {
    if (this != &other) {
      heap.reset();
      Take(other);
    }
    return *this;
  }
  ValueList& operator=(std::initializer_list<Value> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  ~ValueList() = default;

  [[nodiscard]] std::size_t size() const noexcept { return length; }
  [[nodiscard]] bool empty() const noexcept { return length == 0; }
  [[nodiscard]] std::size_t capacity() const noexcept { return heap ? heapCapacity : kInlineCapacity; }
  [[nodiscard]] Value* data() noexcept { return heap ? heap.get() : inlineValues.data(); }
  [[nodiscard]] const Value* data() const noexcept { return heap ? heap.get() : inlineValues.data(); }
  [[nodiscard]] Value* begin() noexcept { return data(); }
  [[nodiscard]] Value* end() noexcept { return data() + length; }
  [[nodiscard]] const Value* begin() const noexcept { return data(); }
  [[nodiscard]] const Value* end() const noexcept { return data() + length; }
  // Unchecked, as std::vector's.
  [[nodiscard]] Value& operator[](std::size_t i) noexcept { return data()[i]; }
  [[nodiscard]] const Value& operator[](std::size_t i) const noexcept { return data()[i]; }

  void reserve(std::size_t count) {
    if (count <= capacity()) return;
    auto grown = std::make_unique<Value[]>(count);
    std::copy(begin(), end(), grown.get());
    heap = std::move(grown);
    heapCapacity = count;
  }
  // New slots hold `filler` (null unless given).
  void resize(std::size_t count, Value filler = Value::Null()) {
    reserve(count);
    if (count > length) std::fill(data() + length, data() + count, filler);
    length = count;
  }
  void push_back(Value value) {
    if (length == capacity()) reserve(std::max<std::size_t>(2 * length, kInlineCapacity));
    data()[length++] = value;
  }
  void clear() noexcept { length = 0; }
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) data()[length++] = *first;
  }

  friend bool operator==(const ValueList& a, const ValueList& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Leaves `other` empty. The inline block is copied whole: a fixed size, whatever part is in use.
  void Take(ValueList& other) noexcept {
    length = other.length;
    heapCapacity = other.heapCapacity;
    heap = std::move(other.heap);
    if (!heap) inlineValues = other.inlineValues;
    other.length = 0;
  }

  std::size_t length = 0;
  std::size_t heapCapacity = 0;  // only with heap
  std::unique_ptr<Value[]> heap;
  std::array<Value, kInlineCapacity> inlineValues{};
};

}  // namespace engine::nrbf
