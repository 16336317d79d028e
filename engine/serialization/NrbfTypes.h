#pragma once
// The enumerations of the .NET binary object format (MS-NRBF) that appear on the wire:
// record kinds, primitive kinds, member type kinds and array shapes. The numeric
// values are the bytes in the stream, so they must never be renumbered.

#include <cstdint>

namespace engine::nrbf {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

// Null and String are only legal in a few remoting records this library does not read;
// as the element or member type of a primitive they are rejected.
enum class PrimitiveType : std::uint8_t {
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
  String = 18,
};

// How a member or an array element is declared: the reader needs it to know whether
// the value follows as raw bytes (Primitive) or as a record of its own (all others).
enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class BinaryArrayType : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// True for the primitive kinds that can be stored in a member, an array or a
// MemberPrimitiveTyped record (everything but Null, String and the unused 4).
[[nodiscard]] constexpr bool IsStorablePrimitive(std::uint8_t code) noexcept {
  return code >= 1 && code <= 16 && code != 4;
}

}  // namespace engine::nrbf
