#pragma once
// One value of an object graph: a primitive, null, or a reference to an object (string,
// class instance, array) held by the Graph. A Value is 16 bytes and trivially copyable,
// so members and array elements can be stored flat; it owns nothing. Decimal values
// keep their text in the Graph (see Graph::AddDecimal) because the wire carries them as
// text and the game never computes with them.

#include <bit>
#include <cstdint>
#include <optional>

#include "engine/serialization/NrbfTypes.h"

namespace engine::nrbf {

// Index of an object in its Graph (not the object id of the stream, which the writer
// renumbers the way the platform does).
using ObjectIndex = std::uint32_t;

// The primitive kinds share their numbers with PrimitiveType so a conversion is a cast.
enum class ValueKind : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  Object = 64,
};

class Value {
 public:
  constexpr Value() noexcept = default;  // null

  [[nodiscard]] static constexpr Value Null() noexcept { return {}; }
  [[nodiscard]] static constexpr Value Boolean(bool v) noexcept { return {ValueKind::Boolean, v ? 1u : 0u}; }
  [[nodiscard]] static constexpr Value Byte(std::uint8_t v) noexcept { return {ValueKind::Byte, v}; }
  [[nodiscard]] static constexpr Value SByte(std::int8_t v) noexcept { return {ValueKind::SByte, Signed(v)}; }
  // A Unicode code point; the stream stores it as UTF-8.
  [[nodiscard]] static constexpr Value Char(char32_t v) noexcept { return {ValueKind::Char, v}; }
  [[nodiscard]] static constexpr Value Int16(std::int16_t v) noexcept {
    return {ValueKind::Int16, Signed(v)};
  }
  [[nodiscard]] static constexpr Value Int32(std::int32_t v) noexcept {
    return {ValueKind::Int32, Signed(v)};
  }
  [[nodiscard]] static constexpr Value Int64(std::int64_t v) noexcept {
    return {ValueKind::Int64, Signed(v)};
  }
  [[nodiscard]] static constexpr Value UInt16(std::uint16_t v) noexcept { return {ValueKind::UInt16, v}; }
  [[nodiscard]] static constexpr Value UInt32(std::uint32_t v) noexcept { return {ValueKind::UInt32, v}; }
  [[nodiscard]] static constexpr Value UInt64(std::uint64_t v) noexcept { return {ValueKind::UInt64, v}; }
  [[nodiscard]] static constexpr Value Single(float v) noexcept {
    return {ValueKind::Single, std::bit_cast<std::uint32_t>(v)};
  }
  [[nodiscard]] static constexpr Value Double(double v) noexcept {
    return {ValueKind::Double, std::bit_cast<std::uint64_t>(v)};
  }
  // Ticks of 100 ns.
  [[nodiscard]] static constexpr Value TimeSpan(std::int64_t ticks) noexcept {
    return {ValueKind::TimeSpan, Signed(ticks)};
  }
  // The 64 bits as stored: ticks since 1 January of year 1 in the low 62 bits, the
  // kind (unspecified, UTC, local) in the top two.
  [[nodiscard]] static constexpr Value DateTime(std::uint64_t raw) noexcept {
    return {ValueKind::DateTime, raw};
  }
  [[nodiscard]] static constexpr Value Object(ObjectIndex index) noexcept {
    return {ValueKind::Object, index};
  }
  // `textIndex` comes from Graph::AddDecimal.
  [[nodiscard]] static constexpr Value Decimal(std::uint32_t textIndex) noexcept {
    return {ValueKind::Decimal, textIndex};
  }
  // Any primitive from its kind and its 64 raw bits as Bits() returns them.
  [[nodiscard]] static constexpr Value FromBits(ValueKind kind, std::uint64_t bits) noexcept {
    return {kind, bits};
  }

  [[nodiscard]] constexpr ValueKind Kind() const noexcept { return kind; }
  [[nodiscard]] constexpr bool IsNull() const noexcept { return kind == ValueKind::Null; }
  [[nodiscard]] constexpr bool IsObject() const noexcept { return kind == ValueKind::Object; }
  [[nodiscard]] constexpr bool IsPrimitive() const noexcept { return !IsNull() && !IsObject(); }
  // Integers sign-extended, floats as their IEEE bits, Char as the code point.
  [[nodiscard]] constexpr std::uint64_t Bits() const noexcept { return bits; }

  // Each accessor yields a value only when the kind matches exactly: a save file whose
  // member has the wrong type is bad content and the mapper should notice.
  [[nodiscard]] constexpr std::optional<bool> AsBoolean() const noexcept {
    return Get<bool>(ValueKind::Boolean);
  }
  [[nodiscard]] constexpr std::optional<std::uint8_t> AsByte() const noexcept {
    return Get<std::uint8_t>(ValueKind::Byte);
  }
  [[nodiscard]] constexpr std::optional<std::int8_t> AsSByte() const noexcept {
    return Get<std::int8_t>(ValueKind::SByte);
  }
  [[nodiscard]] constexpr std::optional<char32_t> AsChar() const noexcept {
    return Get<char32_t>(ValueKind::Char);
  }
  [[nodiscard]] constexpr std::optional<std::int16_t> AsInt16() const noexcept {
    return Get<std::int16_t>(ValueKind::Int16);
  }
  [[nodiscard]] constexpr std::optional<std::int32_t> AsInt32() const noexcept {
    return Get<std::int32_t>(ValueKind::Int32);
  }
  [[nodiscard]] constexpr std::optional<std::int64_t> AsInt64() const noexcept {
    return Get<std::int64_t>(ValueKind::Int64);
  }
  [[nodiscard]] constexpr std::optional<std::uint16_t> AsUInt16() const noexcept {
    return Get<std::uint16_t>(ValueKind::UInt16);
  }
  [[nodiscard]] constexpr std::optional<std::uint32_t> AsUInt32() const noexcept {
    return Get<std::uint32_t>(ValueKind::UInt32);
  }
  [[nodiscard]] constexpr std::optional<std::uint64_t> AsUInt64() const noexcept {
    return Get<std::uint64_t>(ValueKind::UInt64);
  }
  [[nodiscard]] constexpr std::optional<float> AsSingle() const noexcept {
    if (kind != ValueKind::Single) return std::nullopt;
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  }
  [[nodiscard]] constexpr std::optional<double> AsDouble() const noexcept {
    if (kind != ValueKind::Double) return std::nullopt;
    return std::bit_cast<double>(bits);
  }
  [[nodiscard]] constexpr std::optional<std::int64_t> AsTimeSpanTicks() const noexcept {
    return Get<std::int64_t>(ValueKind::TimeSpan);
  }
  [[nodiscard]] constexpr std::optional<std::uint64_t> AsDateTimeRaw() const noexcept {
    return Get<std::uint64_t>(ValueKind::DateTime);
  }
  [[nodiscard]] constexpr std::optional<ObjectIndex> AsObject() const noexcept {
    return Get<ObjectIndex>(ValueKind::Object);
  }
  [[nodiscard]] constexpr std::optional<std::uint32_t> AsDecimalIndex() const noexcept {
    return Get<std::uint32_t>(ValueKind::Decimal);
  }

  // Same kind and same bits; objects compare by index, not by content.
  friend constexpr bool operator==(const Value&, const Value&) noexcept = default;

 private:
  constexpr Value(ValueKind kind, std::uint64_t bits) noexcept : kind(kind), bits(bits) {}
  template <class T>
  [[nodiscard]] static constexpr std::uint64_t Signed(T v) noexcept {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
  }
  template <class T>
  [[nodiscard]] constexpr std::optional<T> Get(ValueKind wanted) const noexcept {
    if (kind != wanted) return std::nullopt;
    return static_cast<T>(bits);
  }

  ValueKind kind = ValueKind::Null;
  std::uint64_t bits = 0;
};

}  // namespace engine::nrbf
