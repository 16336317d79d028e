#pragma once
// Reads one message of the .NET binary object format into a Graph.
//
// Tolerant where the platform's own reader is: any library names, records in any legal
// order (references to objects defined further on are resolved at the end), and bytes
// after the MessageEnd record are ignored (a save rewritten in place leaves the longer
// old file's tail there). Safe on hostile input: every length and count is checked
// against the bytes that remain and against ReadLimits before anything is allocated,
// nesting is handled with an explicit stack (no recursion), cycles are only indices,
// and every failure comes back as an Error naming the problem and its offset.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/serialization/NrbfGraph.h"
#include "engine/serialization/NrbfResult.h"

namespace engine::nrbf {

struct ReadLimits {
  // Cap on member and element slots in one stream. Null runs (ObjectNullMultiple) let a
  // few bytes declare millions of slots, so array lengths are checked against this
  // before the array is made. 16 bytes per slot: the default allows about 64 MiB.
  std::size_t maxValues = std::size_t{1} << 22;
};

[[nodiscard]] Result<Graph> Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});
[[nodiscard]] Result<Graph> Read(std::string_view bytes, const ReadLimits& limits = {});

}  // namespace engine::nrbf
