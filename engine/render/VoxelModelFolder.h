#pragma once
// Every voxel model of a models folder, read and meshed at once. Models are independent
// of each other, so the work is spread over a few threads of its own; what comes back
// is the same whatever the thread count: meshes in the order of their names, and the
// files that could not be used with the reason why.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine {

class MeshLibrary;

struct VoxelModelFolder {
  std::vector<std::pair<std::string, MeshData>> meshes;  // by mesh name, sorted
  std::vector<std::string> errors;                       // "<file>:<line>: <what is wrong>", by file name

  // Reads every <mesh name>.vox.txt of the folder; other files are ignored. A folder that
  // cannot be listed gives no meshes and one error. Threads: at least 1.
  [[nodiscard]] static VoxelModelFolder Load(const std::filesystem::path& folder, int threads);

  // Registers every mesh under its name (the meshes are moved out).
  void AddTo(MeshLibrary& library);
};

}  // namespace engine
