#pragma once
// Readable class names for log lines ("game::GameManager", not a mangled name).

#include <string>
#include <typeinfo>

namespace engine {

[[nodiscard]] std::string TypeName(const std::type_info& type);

template <class T>
[[nodiscard]] std::string TypeNameOf(const T& value) {
  return TypeName(typeid(value));
}

}  // namespace engine
