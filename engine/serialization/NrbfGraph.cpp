/*
 * Keeps an object graph in flat tables of libraries, class layouts, objects and decimal texts,
 * where a reference is an index into one of them. Libraries and classes are searched before they
 * are added, while objects and decimals are appended, so a repeated text becomes a new entry
 * unless it goes through the shared keys. Two hash maps, one for classes and one for objects, lead
 * from such a key to an index. A class has to be defined before an object of it is added, because
 * its member count sizes the object.
 */
#include "engine/serialization/NrbfGraph.h"

#include <algorithm>

namespace engine::nrbf {

int ClassInfo::MemberIndex(std::string_view memberName) const noexcept {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == memberName) return static_cast<int>(i);
  }
  return -1;
}

std::int32_t Graph::AddLibrary(std::string_view name) {
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    if (libraries[i] == name) return static_cast<std::int32_t>(i);
  }
  libraries.emplace_back(name);
  return static_cast<std::int32_t>(libraries.size() - 1);
}

void Graph::Reserve(std::size_t objectCount, std::size_t classCount) {
  objects.reserve(objectCount);
  classes.reserve(classCount);
}

std::optional<std::uint32_t> Graph::FindClass(const ClassInfo& info) const noexcept {
  // Few classes per graph, so a linear search; names are compared last as they are long
  // and share long prefixes.
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const ClassInfo& c = classes[i];
    // Member order and hasMemberTypes count as well, so a layout read without member types keeps
    // its own index beside a typed one of the same name.
    if (c.library == info.library && c.hasMemberTypes == info.hasMemberTypes &&
        c.members.size() == info.members.size() && c.name == info.name && c.members == info.members) {
      return static_cast<std::uint32_t>(i);
    }
  }
  return std::nullopt;
}

std::uint32_t Graph::AddClass(ClassInfo&& info) {
  classes.push_back(std::move(info));
  return static_cast<std::uint32_t>(classes.size() - 1);
}

std::uint32_t Graph::DefineClass(const ClassInfo& info) {
  if (const auto found = FindClass(info)) return *found;
  return AddClass(ClassInfo(info));
}

std::uint32_t Graph::DefineClass(ClassInfo&& info) {
  if (const auto found = FindClass(info)) return *found;
  return AddClass(std::move(info));
}

// The first call under a key still goes through DefineClass, so the key may attach to an equal
// layout defined earlier without one. Later calls ignore `info`: a key reused for another layout
// yields the first layout's index.
std::uint32_t Graph::SharedClass(std::string_view key, const ClassInfo& info) {
  if (const auto found = FindShared(SharedKind::Class, {}, key)) return *found;
  const std::uint32_t index = DefineClass(info);
  RememberShared(SharedKind::Class, {}, key, index);
  return index;
}

std::optional<std::uint32_t> Graph::FindShared(SharedKind kind, std::string_view prefix,
                                               std::string_view rest) const {
  // The same key text may stand in both maps for unrelated indices.
  const SharedIndex& keys = kind == SharedKind::Class ? sharedClasses : sharedObjects;
  // Keys without a prefix are looked up as they are; the others are put together first.
  const auto found = prefix.empty() ? keys.find(rest) : keys.find(std::string(prefix) + std::string(rest));
  if (found == keys.end()) return std::nullopt;
  return found->second;
}

void Graph::RememberShared(SharedKind kind, std::string_view prefix, std::string_view rest,
                           std::uint32_t index) {
  SharedIndex& keys = kind == SharedKind::Class ? sharedClasses : sharedObjects;
  // emplace leaves an existing entry alone, so the first index under a key stays; the callers look
  // the key up before they add.
  keys.emplace(std::string(prefix) + std::string(rest), index);
}

Value Graph::InternedString(std::string_view text) {
  constexpr std::string_view kPrefix = "string:";
  // Only strings registered here are found; an equal text added by AddString stays a separate
  // object.
  if (const auto found = FindShared(SharedKind::Object, kPrefix, text)) return Value::Object(*found);
  const ObjectIndex object = AddString(std::string(text));
  RememberShared(SharedKind::Object, kPrefix, text, object);
  return Value::Object(object);
}

ObjectIndex Graph::AddString(std::string text) {
  objects.push_back(Object{0, StringObject{std::move(text)}});
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Graph::AddClassObject(std::uint32_t classIndex, std::span<const Value> members, bool valueType) {
  const std::size_t count = classes[classIndex].members.size();
  // For a class of 3 members, 5 values are cut to 3 here, while a single value passes and the
  // resize below adds the other 2.
  members = members.first(std::min(members.size(), count));
  // `members` may be another object's values, which growing the object table would move:
  // then they are copied first. Otherwise the object is filled in place.
  ValueList moved;
  if (objects.size() == objects.capacity()) {
    moved.assign(members.begin(), members.end());
    members = std::span<const Value>(moved.data(), moved.size());
  }
  // This reference points into the object table and holds only until the table grows again.
  ClassObject& object = objects.emplace_back().body.emplace<ClassObject>();
  object.classIndex = classIndex;
  object.valueType = valueType;
  object.members.assign(members.begin(), members.end());
  object.members.resize(count);
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Graph::AddArray(ArrayObject array) {
  objects.emplace_back().body.emplace<ArrayObject>(std::move(array));
  return static_cast<ObjectIndex>(objects.size() - 1);
}

Value Graph::AddDecimal(std::string text) {
  // Decimals are numbered on their own, so this index says nothing about the object table.
  decimals.push_back(std::move(text));
  return Value::Decimal(static_cast<std::uint32_t>(decimals.size() - 1));
}

bool Graph::SetMember(ObjectIndex object, std::string_view name, Value value) {
  // A string, an array or an index past the table gives nullptr here, and so false.
  ClassObject* c = MutableClassAt(Value::Object(object));
  if (c == nullptr) return false;
  const int i = classes[c->classIndex].MemberIndex(name);
  if (i < 0) return false;
  c->members[static_cast<std::size_t>(i)] = value;
  return true;
}

std::string_view Graph::LibraryName(std::int32_t index) const noexcept {
  if (index < 0 || static_cast<std::size_t>(index) >= libraries.size()) return {};
  return libraries[static_cast<std::size_t>(index)];
}

// The pointer leads into the object table, which may move when an object is added; keep the Value
// across additions and look it up again. ClassAt and ArrayAt work the same way.
const StringObject* Graph::StringAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects.size()) return nullptr;
  return std::get_if<StringObject>(&objects[*index].body);
}

const ClassObject* Graph::ClassAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects.size()) return nullptr;
  return std::get_if<ClassObject>(&objects[*index].body);
}

const ArrayObject* Graph::ArrayAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects.size()) return nullptr;
  return std::get_if<ArrayObject>(&objects[*index].body);
}

// Casting const away is sound because this overload is callable only on a graph that is itself not
// const.
ClassObject* Graph::MutableClassAt(Value value) noexcept { return const_cast<ClassObject*>(ClassAt(value)); }

std::optional<std::string_view> Graph::StringOf(Value value) const noexcept {
  const StringObject* s = StringAt(value);
  if (s == nullptr) return std::nullopt;
  return std::string_view(s->text);
}

std::optional<std::string_view> Graph::DecimalText(Value value) const noexcept {
  const auto index = value.AsDecimalIndex();
  if (!index || *index >= decimals.size()) return std::nullopt;
  return std::string_view(decimals[*index]);
}

const Value* Graph::Member(const ClassObject& object, std::string_view name) const noexcept {
  const int i = classes[object.classIndex].MemberIndex(name);
  // The object's own value count is checked too, since it can be shorter than the class's member
  // list.
  if (i < 0 || static_cast<std::size_t>(i) >= object.members.size()) return nullptr;
  return &object.members[static_cast<std::size_t>(i)];
}

namespace {

// Each part with its size in front, so that no two layouts run together into one key.
void AppendKeyPart(std::string& key, std::string_view part) {
  // Without the sizes, "ab" then "c" would give the same bytes as "a" then "bc"; with them the
  // first starts with 2 and the second with 1.
  const auto size = static_cast<std::uint32_t>(part.size());
  for (int shift = 0; shift < 32; shift += 8) key += static_cast<char>((size >> shift) & 0xFF);
  key += part;
}

void AppendKeyNumber(std::string& key, std::int64_t number) {
  // Always eight bytes, lowest first, so no size is needed: 258 becomes 2, 1 and six zeros, and -1
  // becomes eight bytes of 0xFF.
  for (int shift = 0; shift < 64; shift += 8) key += static_cast<char>((number >> shift) & 0xFF);
}

}  // namespace

// Covers the same fields that FindClass compares. A field added to ClassInfo, MemberInfo or
// TypeInfo joins their defaulted equality by itself but must be appended here by hand, or two
// layouts could share a key. The library enters as an index, so a key carries over only between
// graphs that number their libraries alike.
std::string LayoutKey(const ClassInfo& info) {
  std::string key;
  AppendKeyPart(key, info.name);
  AppendKeyNumber(key, info.library);
  AppendKeyNumber(key, info.hasMemberTypes ? 1 : 0);
  AppendKeyNumber(key, static_cast<std::int64_t>(info.members.size()));
  for (const MemberInfo& member : info.members) {
    AppendKeyPart(key, member.name);
    AppendKeyNumber(key, static_cast<std::int64_t>(member.type.binaryType));
    AppendKeyNumber(key, static_cast<std::int64_t>(member.type.primitive));
    AppendKeyNumber(key, member.type.library);
    AppendKeyPart(key, member.type.className);
  }
  return key;
}

std::string BackingFieldName(std::string_view property) {
  std::string name;
  // The fixed text takes 17 characters, so the appends below fit without growing the string again.
  name.reserve(property.size() + 18);
  name += '<';
  name += property;
  name += ">k__BackingField";
  return name;
}

}  // namespace engine::nrbf
