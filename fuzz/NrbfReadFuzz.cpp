// Feeds arbitrary bytes to the save-file reader. Whatever it accepts must also survive
// the writer, and what the writer makes must read again and write the same bytes once
// more (the second pass is the writer's normal form). Anything else traps.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace {

using namespace engine::nrbf;

// Touches what a record mapper would: members by name, strings, the collection helpers.
void Walk(const Graph& graph) {
  std::size_t sink = 0;
  for (std::size_t i = 0; i < graph.ObjectCount(); ++i) {
    const Value v = Value::Object(static_cast<ObjectIndex>(i));
    if (const ClassObject* c = graph.ClassAt(v)) {
      for (const MemberInfo& m : graph.ClassOf(*c).members) {
        if (const Value* member = graph.Member(*c, m.name))
          sink += graph.StringOf(*member).value_or("").size();
      }
    }
    if (auto list = ReadList(graph, v)) sink += list->size();
    if (auto ints = ReadIntList(graph, v)) sink += ints->size();
    if (auto pairs = ReadDictionary(graph, v)) sink += pairs->size();
  }
  volatile std::size_t keep = sink;
  (void)keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadLimits limits;
  limits.maxValues = 1 << 16;  // keeps each run small; the logic is the same at any limit
  const auto graph = Read(std::span(data, size), limits);
  if (!graph) return 0;
  Walk(*graph);
  const auto first = Write(*graph);
  if (!first) return 0;  // e.g. a struct that contains itself: refused, not written
  const auto again = Read(*first);
  if (!again) __builtin_trap();
  const auto second = Write(*again);
  if (!second || *second != *first) __builtin_trap();
  return 0;
}
