#pragma once
// Writes a Graph as one message of the .NET binary object format, record for record
// as the platform's serializer writes the same objects: header (root id 1, header id
// -1), a BinaryLibrary record before the first class of each library, full class
// records for the first instance of each class and ClassWithId after, strings inline
// where first met and as references after, value types inline with negative ids,
// other objects as references and written afterwards in the order first referred to,
// ids counted the way the platform counts them, MessageEnd. Only objects reachable
// from the root are written. Reading a platform file and writing the graph again gives
// the same bytes.

#include <string>

#include "engine/serialization/NrbfGraph.h"
#include "engine/serialization/NrbfResult.h"

namespace engine::nrbf {

[[nodiscard]] Result<std::string> Write(const Graph& graph);

// As Write, appending to `out` so a caller that saves often can keep one buffer. On
// failure `out` holds a partial message and the Error says why.
[[nodiscard]] std::optional<Error> WriteTo(const Graph& graph, std::string& out);

}  // namespace engine::nrbf
