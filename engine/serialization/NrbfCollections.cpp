/*
 * Builds and reads .NET's generic List and Dictionary as objects in an NRBF Graph. ListType and
 * DictionaryType work out the class names, member layouts and sharing keys for given element
 * types; the Make functions take these and add the backing array first, then the object that
 * points to it. Capacity, version and bucket count are worked out as if the items had been added
 * one by one. The reading functions go by class name and member names, and answer nullopt when the
 * stored shape does not fit, which is distinct from an empty result.
 */
#include "engine/serialization/NrbfCollections.h"

#include <algorithm>
#include <array>

namespace engine::nrbf {
namespace {

constexpr std::string_view kGeneric = "System.Collections.Generic.";

std::string_view PrimitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
      return "System.Boolean";
    case PrimitiveType::Byte:
      return "System.Byte";
    case PrimitiveType::Char:
      return "System.Char";
    case PrimitiveType::Decimal:
      return "System.Decimal";
    case PrimitiveType::Double:
      return "System.Double";
    case PrimitiveType::Int16:
      return "System.Int16";
    case PrimitiveType::Int32:
      return "System.Int32";
    case PrimitiveType::Int64:
      return "System.Int64";
    case PrimitiveType::SByte:
      return "System.SByte";
    case PrimitiveType::Single:
      return "System.Single";
    case PrimitiveType::TimeSpan:
      return "System.TimeSpan";
    case PrimitiveType::DateTime:
      return "System.DateTime";
    case PrimitiveType::UInt16:
      return "System.UInt16";
    case PrimitiveType::UInt32:
      return "System.UInt32";
    case PrimitiveType::UInt64:
      return "System.UInt64";
    case PrimitiveType::Null:
    case PrimitiveType::String:
      break;
  }
  return "System.Object";
}

std::string Qualified(std::string_view name) {
  std::string q;
  q.reserve(name.size() + 2 + kCoreLibrary.size());
  q += name;
  q += ", ";
  q += kCoreLibrary;
  return q;
}

// Generic type name of `generic` ("List`1") over the arguments, each in double brackets
// as the platform spells assembly-qualified arguments.
template <std::size_t N>
std::string GenericName(std::string_view generic, const std::array<const ElementType*, N>& args) {
  // A list of Int32 becomes System.Collections.Generic.List`1[[System.Int32, ...]], the dots being
  // the core library's name; two arguments are parted by a comma, as in Dictionary`2[[...],[...]].
  std::string name(kGeneric);
  name += generic;
  name += '[';
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) name += ',';
    name += '[';
    name += args[i]->qualifiedName;
    name += ']';
  }
  name += ']';
  return name;
}

// The qualified name has to be built before `name` is moved away. The result can itself be an
// element type, which is how lists of lists and dictionaries of lists get their nested names.
ElementType SystemClassElement(std::string name) {
  ElementType e;
  e.qualifiedName = Qualified(name);
  e.member = TypeInfo::SystemClass(std::move(name));
  return e;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The platform's table of bucket counts: primes, each roughly 1.2 times the one before.
constexpr std::array<std::int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,     37,      47,      59,      71,      89,
    107,     131,     163,     197,     239,     293,    353,     431,     521,     631,     761,
    919,     1103,    1327,    1597,    1931,    2333,   2801,    3371,    4049,    4861,    5839,
    7013,    8419,    10103,   12143,   14591,   17519,  21023,   25229,   30293,   36353,   43627,
    52361,   62851,   75431,   90523,   108631,  130363, 156437,  187751,  225307,  270371,  324449,
    389357,  467237,  560689,  672827,  807403,  968897, 1162687, 1395263, 1674319, 2009191, 2411033,
    2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(std::int64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  for (std::int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

// Smallest table prime at or above `min`; past the table, the next prime the platform
// would compute (odd, and not one more than a multiple of 101).
std::int64_t PrimeAtLeast(std::int64_t min) {
  for (const std::int32_t p : kPrimes) {
    if (p >= min) return p;
  }
  // Setting the lowest bit starts at the first odd number at or above `min`, so 8 would start at
  // 9, and steps of 2 keep to odd numbers.
  for (std::int64_t n = min | 1;; n += 2) {
    if (IsPrime(n) && (n - 1) % 101 != 0) return n;
  }
}

}  // namespace

ElementType PrimitiveElement(PrimitiveType type) {
  return ElementType{TypeInfo::Primitive(type), Qualified(PrimitiveTypeName(type))};
}

ElementType StringElement() { return ElementType{TypeInfo::String(), Qualified("System.String")}; }

std::string ListClassName(const ElementType& item) { return GenericName<1>("List`1", {&item}); }

std::string DictionaryClassName(const ElementType& key, const ElementType& value) {
  return GenericName<2>("Dictionary`2", {&key, &value});
}

ElementType ListElement(const ElementType& item) { return SystemClassElement(ListClassName(item)); }

ElementType DictionaryElement(const ElementType& key, const ElementType& value) {
  return SystemClassElement(DictionaryClassName(key, value));
}

// Room starts at 4 and doubles whenever it is too small: 5 items end with 8, 9 with 16. No items
// means 0, for which MakeListOf uses the shared empty array.
std::int32_t ListCapacityAfterAdds(std::size_t count) {
  if (count == 0) return 0;
  std::size_t capacity = 4;
  while (capacity < count) capacity *= 2;
  return static_cast<std::int32_t>(capacity);
}

// Replays the growth: `added` is how many entries are in when the next one arrives, and a full
// table moves to the first prime at or above twice its size. Up to 3 entries give 3; the fourth
// finds 3 full and asks for 6, giving 7; the eighth finds 7 full and asks for 14, giving 17.
std::int32_t DictionaryHashSize(std::size_t count) {
  if (count == 0) return 0;
  std::int64_t size = kPrimes[0];
  for (std::size_t added = 1; added < count; ++added) {
    if (static_cast<std::int64_t>(added) == size) size = PrimeAtLeast(2 * size);
  }
  return static_cast<std::int32_t>(size);
}

// Chooses how the backing array is recorded: primitives and strings have array records of their
// own, anything else uses the general one with the item's class name plus "[]". The filler's cast
// relies on ValueKind and PrimitiveType having the same numbers for the primitives.
ListType::ListType(const ElementType& itemType) : item(itemType), element(ListElement(itemType)) {
  TypeInfo itemsType;
  if (item.member.binaryType == BinaryType::Primitive) {
    itemsRecord = ArrayRecord::SinglePrimitive;
    itemsElement = item.member;
    itemsType = TypeInfo::PrimitiveArray(item.member.primitive);
  } else if (item.member.binaryType == BinaryType::String) {
    itemsRecord = ArrayRecord::SingleString;
    itemsElement = TypeInfo::String();
    itemsType = TypeInfo{BinaryType::StringArray, PrimitiveType::Null, {}, kSystemLibrary};
  } else {
    itemsRecord = ArrayRecord::Binary;
    itemsElement = item.member;
    itemsType = item.member;
    itemsType.className += "[]";
  }
  // Unused capacity holds the element type's default: zero for primitives, null otherwise.
  filler = item.member.binaryType == BinaryType::Primitive
               ? Value::FromBits(static_cast<ValueKind>(item.member.primitive), 0)
               : Value::Null();
  listClass.name = element.member.className;
  // MakeListOf passes its values in this same order, so the two must change together.
  listClass.members = {MemberInfo{"_items", std::move(itemsType)},
                       MemberInfo{"_size", TypeInfo::Primitive(PrimitiveType::Int32)},
                       MemberInfo{"_version", TypeInfo::Primitive(PrimitiveType::Int32)}};
  // Taken from the finished layout, so the name and members have to be set first.
  listClassKey = LayoutKey(listClass);
  // The words in front keep this key apart from a dictionary's comparerKey, a bare class name that
  // is also given to SharedObject.
  emptyItemsKey = "empty array of " + item.qualifiedName;
}

// Prepares two layouts, because an empty dictionary has no KeyValuePairs member at all. The
// comparer's name depends on the key type alone, so dictionaries with the same key type but
// different values ask for the same shared comparer.
DictionaryType::DictionaryType(const ElementType& keyType, const ElementType& valueType)
    : key(keyType), value(valueType), element(DictionaryElement(keyType, valueType)) {
  const std::string comparerName = GenericName<1>("GenericEqualityComparer`1", {&key});
  const std::string pairName = GenericName<2>("KeyValuePair`2", {&key, &value});
  comparerClass = ClassInfo{comparerName, kSystemLibrary, {}, true};
  pairClass = ClassInfo{
      pairName, kSystemLibrary, {MemberInfo{"key", key.member}, MemberInfo{"value", value.member}}, true};
  pairArrayElement = TypeInfo::SystemClass(pairName);
  emptyDictionaryClass.name = element.member.className;
  emptyDictionaryClass.members = {MemberInfo{"Version", TypeInfo::Primitive(PrimitiveType::Int32)},
                                  MemberInfo{"Comparer", TypeInfo::SystemClass(comparerName)},
                                  MemberInfo{"HashSize", TypeInfo::Primitive(PrimitiveType::Int32)}};
  // The copy is taken once the three common members are in place; MakeDictionary lists its values
  // in this order, with the pairs last.
  dictionaryClass = emptyDictionaryClass;
  dictionaryClass.members.push_back(MemberInfo{"KeyValuePairs", TypeInfo::SystemClass(pairName + "[]")});
  dictionaryClassKey = LayoutKey(dictionaryClass);
  emptyDictionaryClassKey = LayoutKey(emptyDictionaryClass);
  pairClassKey = LayoutKey(pairClass);
  comparerKey = comparerName;
}

namespace {

// A list of `size` items that `fill` writes into the front of the array's elements.
template <class Fill>
Value MakeListOf(Graph& graph, const ListType& type, std::size_t count, ListHistory history, Fill&& fill) {
  const auto size = static_cast<std::int32_t>(count);
  // A recorded capacity below the count is raised to it, since the array must hold the items: 6
  // items with capacity 4 get 6, and with none recorded they get 8. An empty list with a recorded
  // capacity above 0 still gets its own array, filler throughout.
  const std::int32_t capacity = std::max(history.capacity.value_or(ListCapacityAfterAdds(count)), size);
  ObjectIndex itemsObject = 0;
  if (capacity == 0) {
    // A list that never held anything shares the runtime's one empty array of its type.
    itemsObject = graph.SharedObject(type.emptyItemsKey, [&] {
      ArrayObject array;
      array.record = type.itemsRecord;
      array.element = type.itemsElement;
      return graph.AddArray(std::move(array));
    });
  } else {
    ArrayObject array;
    array.record = type.itemsRecord;
    array.element = type.itemsElement;
    array.elements.reserve(static_cast<std::size_t>(capacity));
    fill(array.elements);
    // Pads behind the items; as capacity is never below size, nothing that `fill` wrote is cut
    // off.
    array.elements.resize(static_cast<std::size_t>(capacity), type.filler);
    itemsObject = graph.AddArray(std::move(array));
  }
  const std::uint32_t cls = graph.SharedClass(type.listClassKey, type.listClass);
  return Value::Object(graph.AddClassObject(
      cls, {Value::Object(itemsObject), Value::Int32(size), Value::Int32(history.version.value_or(size))}));
}

const ListType& IntListType() {
  static const ListType type(PrimitiveElement(PrimitiveType::Int32));
  return type;
}

bool IsClassOf(const Graph& graph, const ClassObject* object, std::string_view prefix) {
  return object != nullptr && StartsWith(graph.ClassOf(*object).name, prefix);
}

// Both prefixes stop before the type arguments, so collections of any element type match.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1";
constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2";

}  // namespace

Value MakeList(Graph& graph, const ListType& type, std::span<const Value> items, ListHistory history) {
  return MakeListOf(graph, type, items.size(), history,
                    [&](ValueList& elements) { elements.assign(items.begin(), items.end()); });
}

// Works out a new ListType on each call; a caller making many lists of one type can keep a
// ListType and use the overload above.
Value MakeList(Graph& graph, const ElementType& item, std::span<const Value> items, ListHistory history) {
  return MakeList(graph, ListType(item), items, history);
}

Value MakeIntList(Graph& graph, std::span<const std::int32_t> items, ListHistory history) {
  return MakeListOf(graph, IntListType(), items.size(), history, [&](ValueList& elements) {
    for (const std::int32_t v : items) elements.push_back(Value::Int32(v));
  });
}

// The view covers the first `_size` elements and leaves out the filler: an array of 8 with `_size`
// 5 gives 5. The size is checked against the array because stored data may disagree with itself.
// The span points into the graph's array, so it lasts only while that array stays as it is.
std::optional<std::span<const Value>> ListItems(const Graph& graph, Value list) {
  const ClassObject* c = graph.ClassAt(list);
  if (!IsClassOf(graph, c, kListPrefix)) return std::nullopt;
  const Value* items = graph.Member(*c, "_items");
  const Value* size = graph.Member(*c, "_size");
  if (items == nullptr || size == nullptr || !size->AsInt32()) return std::nullopt;
  const ArrayObject* array = graph.ArrayAt(*items);
  const std::int32_t count = *size->AsInt32();
  if (array == nullptr || count < 0 || static_cast<std::size_t>(count) > array->elements.size())
    return std::nullopt;
  return std::span<const Value>(array->elements.data(), static_cast<std::size_t>(count));
}

std::optional<std::vector<Value>> ReadList(const Graph& graph, Value list) {
  const auto items = ListItems(graph, list);
  if (!items) return std::nullopt;
  return std::vector<Value>(items->begin(), items->end());
}

std::optional<std::vector<std::int32_t>> ReadIntList(const Graph& graph, Value list) {
  const auto items = ListItems(graph, list);
  if (!items) return std::nullopt;
  std::vector<std::int32_t> ints;
  ints.reserve(items->size());
  for (const Value& v : *items) {
    const auto i = v.AsInt32();
    // One item that is not an Int32 fails the whole list, so a caller does not get a partial
    // result.
    if (!i) return std::nullopt;
    ints.push_back(*i);
  }
  return ints;
}

// Pairs are stored in the order given and duplicate keys are not looked for; each pair counts as
// one add in both the version and the bucket count.
Value MakeDictionary(Graph& graph, const DictionaryType& type, std::span<const ValuePair> pairs) {
  const ObjectIndex comparer = graph.SharedObject(
      type.comparerKey, [&] { return graph.AddClassObject(graph.DefineClass(type.comparerClass)); });
  const Value version = Value::Int32(static_cast<std::int32_t>(pairs.size()));
  const Value hashSize = Value::Int32(DictionaryHashSize(pairs.size()));
  if (pairs.empty()) {
    const std::uint32_t cls = graph.SharedClass(type.emptyDictionaryClassKey, type.emptyDictionaryClass);
    return Value::Object(graph.AddClassObject(cls, {version, Value::Object(comparer), hashSize}));
  }
  const std::uint32_t pairClass = graph.SharedClass(type.pairClassKey, type.pairClass);
  ArrayObject array;
  array.record = ArrayRecord::Binary;
  array.element = type.pairArrayElement;
  array.elements.reserve(pairs.size());
  // Objects refer to one another by index, so the pairs are added first, then their array, then
  // the dictionary.
  for (const auto& [k, v] : pairs) {
    array.elements.push_back(Value::Object(graph.AddClassObject(pairClass, {k, v}, true)));
  }
  const Value stored = Value::Object(graph.AddArray(std::move(array)));
  const std::uint32_t cls = graph.SharedClass(type.dictionaryClassKey, type.dictionaryClass);
  return Value::Object(graph.AddClassObject(cls, {version, Value::Object(comparer), hashSize, stored}));
}

Value MakeDictionary(Graph& graph, const ElementType& key, const ElementType& value,
                     std::span<const ValuePair> pairs) {
  return MakeDictionary(graph, DictionaryType(key, value), pairs);
}

std::optional<std::span<const Value>> DictionaryEntries(const Graph& graph, Value dictionary) {
  const ClassObject* c = graph.ClassAt(dictionary);
  if (!IsClassOf(graph, c, kDictionaryPrefix)) return std::nullopt;
  const Value* stored = graph.Member(*c, "KeyValuePairs");
  // A missing or null member is how an empty dictionary looks, so it gives an empty span; nullopt
  // is kept for an object of another class or a member that is not an array. The entries
  // themselves are checked later, by PairReader.
  if (stored == nullptr || stored->IsNull()) return std::span<const Value>();
  const ArrayObject* array = graph.ArrayAt(*stored);
  if (array == nullptr) return std::nullopt;
  return std::span<const Value>(array->elements.data(), array->elements.size());
}

// Remembers where "key" and "value" sit in the class last seen, so a run of entries of one class
// looks the names up once. The positions are checked on each call, which covers a class without
// those members and an object holding fewer values than its class names.
std::optional<ValuePair> PairReader::Read(Value entry) {
  const ClassObject* pair = graph.ClassAt(entry);
  if (pair == nullptr) return std::nullopt;
  if (pair->classIndex != classIndex) {
    const ClassInfo& info = graph.ClassOf(*pair);
    classIndex = pair->classIndex;
    keyIndex = info.MemberIndex("key");
    valueIndex = info.MemberIndex("value");
  }
  const std::size_t size = pair->members.size();
  if (keyIndex < 0 || valueIndex < 0 || static_cast<std::size_t>(keyIndex) >= size ||
      static_cast<std::size_t>(valueIndex) >= size) {
    return std::nullopt;
  }
  return ValuePair(pair->members[static_cast<std::size_t>(keyIndex)],
                   pair->members[static_cast<std::size_t>(valueIndex)]);
}

std::optional<std::vector<ValuePair>> ReadDictionary(const Graph& graph, Value dictionary) {
  const auto entries = DictionaryEntries(graph, dictionary);
  if (!entries) return std::nullopt;
  std::vector<ValuePair> pairs;
  pairs.reserve(entries->size());
  PairReader reader(graph);
  for (const Value& entry : *entries) {
    const auto pair = reader.Read(entry);
    // As in ReadIntList, one bad entry fails the whole read.
    if (!pair) return std::nullopt;
    pairs.push_back(*pair);
  }
  return pairs;
}

}  // namespace engine::nrbf
