#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf {

int ClassInfo::MemberIndex(std::string_view memberName) const noexcept {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == memberName) return static_cast<int>(i);
  }
  return -1;
}

std::int32_t Graph::AddLibrary(std::string_view name) {
  for (std::size_t i = 0; i < libraries_.size(); ++i) {
    if (libraries_[i] == name) return static_cast<std::int32_t>(i);
  }
  libraries_.emplace_back(name);
  return static_cast<std::int32_t>(libraries_.size() - 1);
}

std::uint32_t Graph::DefineClass(ClassInfo info) {
  // Few classes per graph, so a linear search; names are compared last as they are long
  // and share long prefixes.
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    const ClassInfo& c = classes_[i];
    if (c.library == info.library && c.hasMemberTypes == info.hasMemberTypes &&
        c.members.size() == info.members.size() && c.name == info.name && c.members == info.members) {
      return static_cast<std::uint32_t>(i);
    }
  }
  classes_.push_back(std::move(info));
  return static_cast<std::uint32_t>(classes_.size() - 1);
}

ObjectIndex Graph::AddString(std::string text) {
  objects_.push_back(Object{0, StringObject{std::move(text)}});
  return static_cast<ObjectIndex>(objects_.size() - 1);
}

ObjectIndex Graph::AddClassObject(std::uint32_t classIndex, std::vector<Value> members, bool valueType) {
  members.resize(classes_[classIndex].members.size());
  objects_.push_back(Object{0, ClassObject{classIndex, valueType, std::move(members)}});
  return static_cast<ObjectIndex>(objects_.size() - 1);
}

ObjectIndex Graph::AddArray(ArrayObject array) {
  objects_.push_back(Object{0, std::move(array)});
  return static_cast<ObjectIndex>(objects_.size() - 1);
}

Value Graph::AddDecimal(std::string text) {
  decimals_.push_back(std::move(text));
  return Value::Decimal(static_cast<std::uint32_t>(decimals_.size() - 1));
}

bool Graph::SetMember(ObjectIndex object, std::string_view name, Value value) {
  ClassObject* c = MutableClassAt(Value::Object(object));
  if (c == nullptr) return false;
  const int i = classes_[c->classIndex].MemberIndex(name);
  if (i < 0) return false;
  c->members[static_cast<std::size_t>(i)] = value;
  return true;
}

std::string_view Graph::LibraryName(std::int32_t index) const noexcept {
  if (index < 0 || static_cast<std::size_t>(index) >= libraries_.size()) return {};
  return libraries_[static_cast<std::size_t>(index)];
}

const StringObject* Graph::StringAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects_.size()) return nullptr;
  return std::get_if<StringObject>(&objects_[*index].body);
}

const ClassObject* Graph::ClassAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects_.size()) return nullptr;
  return std::get_if<ClassObject>(&objects_[*index].body);
}

const ArrayObject* Graph::ArrayAt(Value value) const noexcept {
  const auto index = value.AsObject();
  if (!index || *index >= objects_.size()) return nullptr;
  return std::get_if<ArrayObject>(&objects_[*index].body);
}

ClassObject* Graph::MutableClassAt(Value value) noexcept { return const_cast<ClassObject*>(ClassAt(value)); }

ArrayObject* Graph::MutableArrayAt(Value value) noexcept { return const_cast<ArrayObject*>(ArrayAt(value)); }

std::optional<std::string_view> Graph::StringOf(Value value) const noexcept {
  const StringObject* s = StringAt(value);
  if (s == nullptr) return std::nullopt;
  return std::string_view(s->text);
}

std::optional<std::string_view> Graph::DecimalText(Value value) const noexcept {
  const auto index = value.AsDecimalIndex();
  if (!index || *index >= decimals_.size()) return std::nullopt;
  return std::string_view(decimals_[*index]);
}

const Value* Graph::Member(const ClassObject& object, std::string_view name) const noexcept {
  const int i = classes_[object.classIndex].MemberIndex(name);
  if (i < 0 || static_cast<std::size_t>(i) >= object.members.size()) return nullptr;
  return &object.members[static_cast<std::size_t>(i)];
}

std::string BackingFieldName(std::string_view property) {
  std::string name;
  name.reserve(property.size() + 18);
  name += '<';
  name += property;
  name += ">k__BackingField";
  return name;
}

}  // namespace engine::nrbf
