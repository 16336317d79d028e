#pragma once
// The platform's generic List<T> and Dictionary<K,V> as its serializer writes them, for
// record mappers: Make* builds the objects (with the type names, the shared comparer,
// the capacity and bucket count the platform would have after adding the items one by
// one), Read* takes them apart again. Readers look at member names, not at the exact
// type strings, so files from other runtimes (whose core library strings differ) load.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf {

// The core library as the platform names it inside generic type names.
inline constexpr std::string_view kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// A type as a collection element: how a member of that type is declared, and the
// assembly-qualified name it has as a generic argument.
struct ElementType {
  TypeInfo member;
  std::string qualifiedName;
};

[[nodiscard]] ElementType PrimitiveElement(PrimitiveType type);  // "System.Int32, mscorlib, ..."
[[nodiscard]] ElementType StringElement();
[[nodiscard]] ElementType ListElement(const ElementType& item);
[[nodiscard]] ElementType DictionaryElement(const ElementType& key, const ElementType& value);

// "System.Collections.Generic.List`1[[System.Int32, mscorlib, ...]]"
[[nodiscard]] std::string ListClassName(const ElementType& item);
// "System.Collections.Generic.Dictionary`2[[K, ...],[V, ...]]"
[[nodiscard]] std::string DictionaryClassName(const ElementType& key, const ElementType& value);

// Capacity of a list after `count` adds from empty: 0, then 4, doubling when full.
[[nodiscard]] std::int32_t ListCapacityAfterAdds(std::size_t count);
// Bucket count of a dictionary after `count` adds from empty (0 for none): the first
// prime of the platform's table, then the table's prime at or above twice the count
// each time it is full.
[[nodiscard]] std::int32_t DictionaryHashSize(std::size_t count);

// How a list came to be; the defaults describe one filled by adding its items one by one.
struct ListHistory {
  std::optional<std::int32_t> capacity;  // length of _items; at least the item count
  std::optional<std::int32_t> version;   // modification count; the item count by default
};

// A List<item> holding `items` (Values of the item type: primitives, strings, objects).
[[nodiscard]] Value MakeList(Graph& graph, const ElementType& item, std::span<const Value> items,
                             ListHistory history = {});
[[nodiscard]] Value MakeIntList(Graph& graph, std::span<const std::int32_t> items, ListHistory history = {});
// The first _size items of a list; nullopt if `list` is not a List`1 object or is inconsistent.
[[nodiscard]] std::optional<std::vector<Value>> ReadList(const Graph& graph, Value list);
// As ReadList, and every item must be an Int32.
[[nodiscard]] std::optional<std::vector<std::int32_t>> ReadIntList(const Graph& graph, Value list);

using ValuePair = std::pair<Value, Value>;

// A Dictionary<key, value> holding `pairs` in that (insertion) order.
[[nodiscard]] Value MakeDictionary(Graph& graph, const ElementType& key, const ElementType& value,
                                   std::span<const ValuePair> pairs);
// The pairs in stored order; nullopt if `dictionary` is not a Dictionary`2 object or is inconsistent.
[[nodiscard]] std::optional<std::vector<ValuePair>> ReadDictionary(const Graph& graph, Value dictionary);

}  // namespace engine::nrbf
