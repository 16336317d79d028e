#pragma once
// The outcome of reading or writing a stream: a value or an Error that says what was
// wrong and where. Shaped like std::expected (has_value, value, error, operator*) so it
// can become an alias of it once the project moves to C++23. Nothing in this library
// throws: bad input is an Error, never an exception, a crash or a partial result.

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace engine::nrbf {

struct Error {
  std::string message;
  std::size_t offset = 0;  // byte offset in the stream where the problem was found (reading only)
};

template <class T>
class Result {
 public:
  Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool has_value() const noexcept { return state.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  // Only valid when has_value(); as with std::expected, checking first is the caller's job.
  [[nodiscard]] T& value() & { return std::get<0>(state); }
  [[nodiscard]] const T& value() const& { return std::get<0>(state); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state)); }
  [[nodiscard]] T& operator*() & { return value(); }
  [[nodiscard]] const T& operator*() const& { return value(); }
  [[nodiscard]] T&& operator*() && { return std::move(*this).value(); }
  [[nodiscard]] T* operator->() { return &value(); }
  [[nodiscard]] const T* operator->() const { return &value(); }

  // Only valid when !has_value().
  [[nodiscard]] const Error& error() const { return std::get<1>(state); }

 private:
  std::variant<T, Error> state;
};

}  // namespace engine::nrbf
