#pragma once
// Visitors of a record's fields by name, one overload per field type the records
// use. FieldVisitor may change the fields (scripts building a record by name);
// FieldReader sees them read-only (the trace). Every overload is pure, so a new
// field type is a compile error in each visitor rather than a silent gap.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/runtime/Math.h"
#include "game/core/records/UnlockedWorldsTable.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

struct DialogData;
struct WorldData;
class MyAllRemoteConfigData;

template <bool ReadOnly>
class BasicFieldVisitor {
  template <class T>
  using Ref = std::conditional_t<ReadOnly, const T&, T&>;

 public:
  virtual ~BasicFieldVisitor() = default;

  virtual void Field(std::string_view name, Ref<int> value) = 0;
  virtual void Field(std::string_view name, Ref<std::int64_t> value) = 0;
  virtual void Field(std::string_view name, Ref<float> value) = 0;
  virtual void Field(std::string_view name, Ref<bool> value) = 0;
  virtual void Field(std::string_view name, Ref<std::string> value) = 0;
  virtual void Field(std::string_view name, Ref<engine::Vec3> value) = 0;
  virtual void Field(std::string_view name, Ref<engine::GameObject*> value) = 0;
  virtual void Field(std::string_view name, Ref<const WorldData*> value) = 0;
  // A producer's own list of cells, not a copy.
  virtual void Field(std::string_view name, Ref<const std::vector<engine::Vec3>*> value) = 0;
  virtual void Field(std::string_view name, Ref<std::vector<engine::Vec3>> value) = 0;
  virtual void Field(std::string_view name, Ref<std::vector<std::string>> value) = 0;
  virtual void Field(std::string_view name, Ref<std::vector<int>> value) = 0;
  // A producer's live table, not a copy.
  virtual void Field(std::string_view name, Ref<const UnlockedWorldsTable*> value) = 0;
  virtual void Field(std::string_view name, Ref<DialogData> value) = 0;
  virtual void Field(std::string_view name, Ref<const MyAllRemoteConfigData*> value) = 0;
};

using FieldVisitor = BasicFieldVisitor<false>;
using FieldReader = BasicFieldVisitor<true>;

}  // namespace game
