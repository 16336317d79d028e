#pragma once
// The platform's generic List<T> and Dictionary<K,V> as its serializer writes them, for
// record mappers: Make* builds the objects (with the type names, the shared comparer,
// the capacity and bucket count the platform would have after adding the items one by
// one), Read* takes them apart again. A mapper that saves often keeps a ListType or
// DictionaryType per collection type, so the long names are built once, not per save.
// Readers look at member names, not at the exact type strings, so files from other
// runtimes (whose core library strings differ) load; ListItems, DictionaryEntries and
// PairReader read in place, without copying the items out.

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

// A List<item> as a type: the names and layouts its objects need, spelled out once
// (they are long) and then used for every list of that type in any graph. A mapper
// makes one per item type it saves and keeps it.
struct ListType {
  explicit ListType(const ElementType& item);

  ElementType item;
  ElementType element;  // the list type itself, as a member or as an item of another collection
  ClassInfo listClass;  // _items, _size, _version
  std::string listClassKey;
  ArrayRecord itemsRecord = ArrayRecord::SingleObject;
  TypeInfo itemsElement;      // element type of the _items array
  Value filler;               // what unused capacity holds: the item type's default
  std::string emptyItemsKey;  // shared-object key of the empty array of this item type
};

// A Dictionary<key, value> as a type, in the way of ListType.
struct DictionaryType {
  DictionaryType(const ElementType& key, const ElementType& value);

  ElementType key;
  ElementType value;
  ElementType element;  // the dictionary type itself
  // A dictionary that never held anything has no buckets, and then the platform leaves
  // the pairs member out altogether: two layouts under one name.
  ClassInfo dictionaryClass;       // Version, Comparer, HashSize, KeyValuePairs
  ClassInfo emptyDictionaryClass;  // Version, Comparer, HashSize
  ClassInfo pairClass;             // key, value
  ClassInfo comparerClass;
  TypeInfo pairArrayElement;
  std::string dictionaryClassKey;
  std::string emptyDictionaryClassKey;
  std::string pairClassKey;
  std::string comparerKey;  // shared-object key of the key type's default comparer
};

// How a list came to be; the defaults describe one filled by adding its items one by one.
struct ListHistory {
  std::optional<std::int32_t> capacity;  // length of _items; at least the item count
  std::optional<std::int32_t> version;   // modification count; the item count by default
};

// A List<item> holding `items` (Values of the item type: primitives, strings, objects).
[[nodiscard]] Value MakeList(Graph& graph, const ListType& type, std::span<const Value> items,
                             ListHistory history = {});
// As above, spelling the type out for this one list.
[[nodiscard]] Value MakeList(Graph& graph, const ElementType& item, std::span<const Value> items,
                             ListHistory history = {});
[[nodiscard]] Value MakeIntList(Graph& graph, std::span<const std::int32_t> items, ListHistory history = {});
// The first _size items of a list, in place: a view into the graph, valid while it lives
// unchanged. nullopt if `list` is not a List`1 object or is inconsistent.
[[nodiscard]] std::optional<std::span<const Value>> ListItems(const Graph& graph, Value list);
// As ListItems, copied out.
[[nodiscard]] std::optional<std::vector<Value>> ReadList(const Graph& graph, Value list);
// As ReadList, and every item must be an Int32.
[[nodiscard]] std::optional<std::vector<std::int32_t>> ReadIntList(const Graph& graph, Value list);

using ValuePair = std::pair<Value, Value>;

// A Dictionary<key, value> holding `pairs` in that (insertion) order.
[[nodiscard]] Value MakeDictionary(Graph& graph, const DictionaryType& type,
                                   std::span<const ValuePair> pairs);
// As above, spelling the type out for this one dictionary.
[[nodiscard]] Value MakeDictionary(Graph& graph, const ElementType& key, const ElementType& value,
                                   std::span<const ValuePair> pairs);
// The pair objects a dictionary stores, in stored order and in place (a view into the
// graph, as ListItems gives); empty if it stores none. nullopt if `dictionary` is not a
// Dictionary`2 object or its pairs are not an array. PairReader takes each apart.
[[nodiscard]] std::optional<std::span<const Value>> DictionaryEntries(const Graph& graph, Value dictionary);

// The key and value of each entry of DictionaryEntries (nullopt for one that is not a
// pair). A dictionary's pairs share one class, so the reader finds the key and value
// members by name once per class instead of once per pair.
class PairReader {
 public:
  explicit PairReader(const Graph& graph) noexcept : graph(graph) {}
  [[nodiscard]] std::optional<ValuePair> Read(Value entry);

 private:
  static constexpr std::uint32_t kNoClass = 0xFFFFFFFF;

  const Graph& graph;
  std::uint32_t classIndex = kNoClass;  // the class keyIndex and valueIndex are for
  int keyIndex = -1;
  int valueIndex = -1;
};
// The pairs in stored order, copied out; nullopt if `dictionary` is not a Dictionary`2
// object or is inconsistent.
[[nodiscard]] std::optional<std::vector<ValuePair>> ReadDictionary(const Graph& graph, Value dictionary);

}  // namespace engine::nrbf
