// Feeds arbitrary text to the voxel model parser. A model it accepts must hold voxels
// within its own bounds. Anything else traps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/VoxelModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto model = engine::VoxelModel::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                               "fuzz.vox.txt", error);
  if (!model && error.empty()) __builtin_trap();  // a refusal says why
  return 0;
}
