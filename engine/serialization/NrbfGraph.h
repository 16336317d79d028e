#pragma once
// An object graph as the .NET binary object format carries it: libraries (assembly
// names), class layouts, and objects (strings, class instances, arrays) that refer to
// each other by index. The Graph owns everything; Values and indices into it stay valid
// as long as it lives and only grow. Reading a stream fills one (NrbfReader.h), writing
// one produces the stream the platform's serializer would (NrbfWriter.h); record
// mappers read members by name and build graphs with DefineClass/AddClassObject and the
// collection helpers of NrbfCollections.h.
//
// Identity matters: two members that refer to the same ObjectIndex are one object in
// the stream (the second is written as a reference), two equal strings added separately
// are two objects. That is how the platform writes them, so files round-trip exactly.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/serialization/NrbfTypes.h"
#include "engine/serialization/NrbfValue.h"
#include "engine/serialization/NrbfValueList.h"

namespace engine::nrbf {

// The library index of classes that live in the core library (no BinaryLibrary record).
inline constexpr std::int32_t kSystemLibrary = -1;

// How a member or an array element is declared on the wire.
struct TypeInfo {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  // for Primitive and PrimitiveArray
  std::string className;                          // for SystemClass and Class
  std::int32_t library = kSystemLibrary;          // for Class: index into the graph's libraries

  [[nodiscard]] static TypeInfo Primitive(PrimitiveType p) {
    return {BinaryType::Primitive, p, {}, kSystemLibrary};
  }
  [[nodiscard]] static TypeInfo String() {
    return {BinaryType::String, PrimitiveType::Null, {}, kSystemLibrary};
  }
  [[nodiscard]] static TypeInfo AnyObject() { return {}; }
  [[nodiscard]] static TypeInfo SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), kSystemLibrary};
  }
  [[nodiscard]] static TypeInfo Class(std::string name, std::int32_t library) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), library};
  }
  [[nodiscard]] static TypeInfo PrimitiveArray(PrimitiveType p) {
    return {BinaryType::PrimitiveArray, p, {}, kSystemLibrary};
  }
  friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

struct MemberInfo {
  std::string name;
  TypeInfo type;
  friend bool operator==(const MemberInfo&, const MemberInfo&) = default;
};

// A class layout: the members in the order the stream lists them (declaration order).
struct ClassInfo {
  std::string name;
  std::int32_t library = kSystemLibrary;
  std::vector<MemberInfo> members;
  // False for classes read from records without member types (ClassWithMembers); such
  // classes are written back the same way, every member value as a record of its own.
  bool hasMemberTypes = true;

  // Position of the member called `name`, or -1.
  [[nodiscard]] int MemberIndex(std::string_view name) const noexcept;
  friend bool operator==(const ClassInfo&, const ClassInfo&) = default;
};

struct StringObject {
  std::string text;
};

struct ClassObject {
  std::uint32_t classIndex = 0;
  // A value type (a struct such as KeyValuePair) is written inline where it is used,
  // with a fresh negative id each time, never shared by reference.
  bool valueType = false;
  ValueList members;  // parallel to the class's members
};

// Which array record carries the array; the platform picks by element type: primitive
// elements ArraySinglePrimitive, strings ArraySingleString, object ArraySingleObject,
// anything else (or more than one dimension, or a lower bound) BinaryArray.
enum class ArrayRecord : std::uint8_t { SinglePrimitive, SingleObject, SingleString, Binary };

struct ArrayObject {
  ArrayRecord record = ArrayRecord::SingleObject;
  TypeInfo element;  // SinglePrimitive: Primitive(kind); SingleString: String; SingleObject: AnyObject
  // Only for BinaryArray: its shape, and one length (and lower bound, for the offset
  // shapes) per dimension. Empty lengths means one dimension of elements.size().
  BinaryArrayType shape = BinaryArrayType::Single;
  std::vector<std::int32_t> lengths;
  std::vector<std::int32_t> lowerBounds;
  ValueList elements;  // all dimensions flattened, last index fastest
};

struct Object {
  std::int32_t id = 0;  // the object id it had in the stream it was read from (0 if built)
  // monostate only while a reader waits for a forward reference; never in a finished graph.
  std::variant<std::monostate, StringObject, ClassObject, ArrayObject> body;
};

class Graph {
 public:
  // --- building ---

  // Room for that many objects and classes, so a builder that knows its size fills the
  // graph without moving it around.
  void Reserve(std::size_t objectCount, std::size_t classCount = 0);
  // Index of the library of that name, added if new.
  std::int32_t AddLibrary(std::string_view name);
  // Index of a class with exactly this layout, added if new. Objects of one class index
  // share their metadata in the stream (ClassWithId), as instances of one type do.
  std::uint32_t DefineClass(const ClassInfo& info);
  std::uint32_t DefineClass(ClassInfo&& info);
  // As DefineClass, for helpers that define the same layout for many objects (the class
  // of every list of ints): after the first call the class is found by `key` alone, one
  // comparison instead of one per member. `key` must tell this layout apart from every
  // other the graph may hold; LayoutKey(info) does.
  std::uint32_t SharedClass(std::string_view key, const ClassInfo& info);
  ObjectIndex AddString(std::string text);
  // `members` is padded with nulls (or cut) to the class's member count.
  ObjectIndex AddClassObject(std::uint32_t classIndex, std::span<const Value> members,
                             bool valueType = false);
  ObjectIndex AddClassObject(std::uint32_t classIndex, std::initializer_list<Value> members = {},
                             bool valueType = false) {
    return AddClassObject(classIndex, std::span<const Value>(members.begin(), members.size()), valueType);
  }
  ObjectIndex AddArray(ArrayObject array);
  // The object registered under `key`, made by `make()` at the first call. The platform
  // shares some objects between all collections of a program (the default equality
  // comparer of a key type, the empty array of a fresh list), so they are one object,
  // written once, however many collections of the graph use them.
  template <class Make>
  ObjectIndex SharedObject(std::string_view key, Make&& make) {
    if (const auto found = FindShared(SharedKind::Object, {}, key)) return *found;
    const ObjectIndex object = make();
    RememberShared(SharedKind::Object, {}, key, object);
    return object;
  }
  // A Decimal value from its text ("12.50"), stored as the platform writes it.
  Value AddDecimal(std::string text);
  // Shorthand for Value::Object(AddString(text)): a string object of its own.
  Value NewString(std::string text) { return Value::Object(AddString(std::move(text))); }
  // One string object per distinct text, for values that are one object in the game (the
  // same world id used as a field and as dictionary keys is written once, then referred to).
  // It is the shared object of key "string:" followed by the text.
  Value InternedString(std::string_view text);
  void SetRoot(ObjectIndex index) noexcept { root = index; }
  // Replaces one member value of a class object; false if there is no such member.
  bool SetMember(ObjectIndex object, std::string_view name, Value value);

  // --- queries ---

  [[nodiscard]] ObjectIndex Root() const noexcept { return root; }
  [[nodiscard]] std::int32_t HeaderId() const noexcept { return headerId; }
  [[nodiscard]] std::size_t ObjectCount() const noexcept { return objects.size(); }
  [[nodiscard]] const Object& GetObject(ObjectIndex index) const { return objects[index]; }
  [[nodiscard]] std::span<const ClassInfo> Classes() const noexcept { return classes; }
  [[nodiscard]] const ClassInfo& GetClass(std::uint32_t index) const { return classes[index]; }
  [[nodiscard]] std::span<const std::string> Libraries() const noexcept { return libraries; }
  // The library's name, or "" for kSystemLibrary and unknown indices.
  [[nodiscard]] std::string_view LibraryName(std::int32_t index) const noexcept;

  // Each of these yields nullptr/nullopt unless `value` refers to an object of that kind,
  // so a mapper can chain them on untrusted files without checks of its own.
  [[nodiscard]] const StringObject* StringAt(Value value) const noexcept;
  [[nodiscard]] const ClassObject* ClassAt(Value value) const noexcept;
  [[nodiscard]] const ArrayObject* ArrayAt(Value value) const noexcept;
  [[nodiscard]] ClassObject* MutableClassAt(Value value) noexcept;
  // The text of a string value; nullopt for null and non-strings.
  [[nodiscard]] std::optional<std::string_view> StringOf(Value value) const noexcept;
  [[nodiscard]] std::optional<std::string_view> DecimalText(Value value) const noexcept;
  [[nodiscard]] const ClassInfo& ClassOf(const ClassObject& object) const {
    return classes[object.classIndex];
  }
  // The root as a class instance, or nullptr.
  [[nodiscard]] const ClassObject* RootClass() const noexcept { return ClassAt(Value::Object(root)); }
  // The value of the member called `name`, or nullptr if the class has no such member.
  [[nodiscard]] const Value* Member(const ClassObject& object, std::string_view name) const noexcept;

 private:
  friend class GraphParser;

  // What a shared index stands for: objects and classes have keys of their own.
  enum class SharedKind : std::uint8_t { Object, Class };
  // Key -> index, hashed: a save holds one interned string per world id, and a large
  // table of worlds must not cost a walk over every string already written per string.
  struct SharedKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using SharedIndex = std::unordered_map<std::string, std::uint32_t, SharedKeyHash, std::equal_to<>>;
  // The index remembered under the key `prefix` + `rest`.
  [[nodiscard]] std::optional<std::uint32_t> FindShared(SharedKind kind, std::string_view prefix,
                                                        std::string_view rest) const;
  void RememberShared(SharedKind kind, std::string_view prefix, std::string_view rest, std::uint32_t index);
  [[nodiscard]] std::uint32_t AddClass(ClassInfo&& info);
  [[nodiscard]] std::optional<std::uint32_t> FindClass(const ClassInfo& info) const noexcept;

  std::vector<std::string> libraries;
  std::vector<ClassInfo> classes;
  std::vector<Object> objects;
  std::vector<std::string> decimals;
  SharedIndex sharedObjects;
  SharedIndex sharedClasses;
  ObjectIndex root = 0;
  std::int32_t headerId = -1;  // what the platform writes; kept from a stream that says otherwise
};

// A key for Graph::SharedClass that tells `info` apart from every other layout: its
// name, library, whether it has member types, and each member's name and type.
[[nodiscard]] std::string LayoutKey(const ClassInfo& info);

// The name the platform's compiler gives the hidden field behind an automatically
// implemented property: "<highScore>k__BackingField" for `highScore`.
[[nodiscard]] std::string BackingFieldName(std::string_view property);

}  // namespace engine::nrbf
