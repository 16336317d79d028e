/*
 * Lists a folder, turns each matching file into a mesh on several threads and gathers the results
 * in sorted path order. The file list is fixed first, then the threads fill one outcome per file,
 * and only after they have joined are the outcomes split into meshes and errors. AddTo later hands
 * the meshes over and leaves the errors in place.
 */
#include "engine/render/VoxelModelFolder.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/render/MeshLibrary.h"
#include "engine/render/VoxelModel.h"

namespace engine {

VoxelModelFolder VoxelModelFolder::Load(const std::filesystem::path& folder, int threads) {
  VoxelModelFolder result;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  const std::string_view ext = VoxelModel::kFileExtension;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The strict comparison skips a file named exactly like the extension, which would give an
    // empty mesh name.
    if (name.size() > ext.size() && name.ends_with(ext)) files.push_back(it->path());
  }
  if (ec) {
    result.errors.push_back(folder.string() + ": the models cannot be listed (" + ec.message() + ")");
    return result;
  }
  // Directory order is unspecified, so sorting is what makes the result repeatable.
  std::sort(files.begin(), files.end());

  // Each file's outcome has its own slot, so the threads share nothing but the counter.
  struct Outcome {
    std::optional<MeshData> mesh;
    std::string error;
  };
  std::vector<Outcome> outcomes(files.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      if (auto model = VoxelModel::LoadFile(files[i], outcomes[i].error))
        outcomes[i].mesh = model->BuildMesh();
    }
  };
  // The calling thread works too, hence the minus one: 8 threads for 3 files give 2 helpers. The
  // inner max keeps clamp's upper bound at 1 when no file matched.
  const int helpers = std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(files.size(), 1))) - 1;
  std::vector<std::jthread> pool;
  pool.reserve(static_cast<std::size_t>(helpers));
  for (int i = 0; i < helpers; ++i) pool.emplace_back(work);
  work();
  pool.clear();  // joins

  for (std::size_t i = 0; i < files.size(); ++i) {
    if (outcomes[i].mesh) {
      const std::string name = files[i].filename().string();
      result.meshes.emplace_back(name.substr(0, name.size() - ext.size()), std::move(*outcomes[i].mesh));
    } else {
      result.errors.push_back(std::move(outcomes[i].error));
    }
  }
  return result;
}

void VoxelModelFolder::AddTo(MeshLibrary& library) {
  for (auto& [name, mesh] : meshes) library.Add(name, std::move(mesh));
  meshes.clear();
}

}  // namespace engine
