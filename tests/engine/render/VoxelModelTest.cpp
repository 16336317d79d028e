#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../../support/TempFolder.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/VoxelModel.h"
#include "engine/render/VoxelModelFolder.h"

namespace engine {
namespace {

VoxelModel ParseOrFail(std::string_view text) {
  std::string error;
  std::optional<VoxelModel> model = VoxelModel::Parse(text, "test", error);
  EXPECT_TRUE(model) << error;
  return model ? *model : VoxelModel{};
}

// Sign of the right-handed turn of each triangle against its normal: all the same for a
// consistently wound mesh.
std::set<int> WindingSigns(const MeshData& mesh) {
  std::set<int> signs;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
               c = mesh.positions[mesh.indices[t + 2]];
    signs.insert((b - a).Cross(c - a).Dot(mesh.normals[mesh.indices[t]]) > 0 ? 1 : -1);
  }
  return signs;
}

constexpr std::string_view kCube2 = R"(
voxel 0.5
palette a #ff0000
layer x2
aa
aa
)";

TEST(VoxelModel, SolidCubeKeepsOnlyOuterFaces) {
  const VoxelModel cube = ParseOrFail(kCube2);
  ASSERT_EQ(cube.FilledCount(), 8);
  const MeshData perVoxel = cube.BuildMesh({.mergeFaces = false});
  EXPECT_EQ(perVoxel.indices.size() / 6, 24u);  // 8 voxels x 6 faces = 48, half of them hidden
  EXPECT_TRUE(perVoxel.IsConsistent());
  const MeshData merged = cube.BuildMesh();
  EXPECT_EQ(merged.indices.size() / 6, 6u);
  EXPECT_EQ(merged.positions.size(), 24u);
  EXPECT_TRUE(merged.IsConsistent());
  // Default pivot: centred in x and z, feet at y = 0; 2 voxels of 0.5 make 1 unit.
  EXPECT_EQ(cube.BoundsMin(), (Vec3{-0.5f, 0, -0.5f}));
  EXPECT_EQ(cube.BoundsMax(), (Vec3{0.5f, 1, 0.5f}));
}

TEST(VoxelModel, WindsLikeTheRenderersOwnCube) {
  const MeshData voxels = ParseOrFail(kCube2).BuildMesh();
  EXPECT_EQ(WindingSigns(voxels), WindingSigns(MeshData::Cube()));
  EXPECT_EQ(WindingSigns(voxels).size(), 1u);
  // Normals point out of the model: every face lies half a unit out from the cube's centre.
  const Vec3 centre{0, 0.5f, 0};
  for (std::size_t i = 0; i < voxels.positions.size(); ++i)
    EXPECT_FLOAT_EQ((voxels.positions[i] - centre).Dot(voxels.normals[i]), 0.5f);
}

TEST(VoxelModel, RowsLayersAndColoursLandWhereWritten) {
  // The first row is the front (+z), columns run along +x, layers go up; the pivot
  // sits where origin says.
  const VoxelModel m = ParseOrFail(R"(
# a comment, then blank lines
voxel 1 2 3
origin 0 0 0
palette r #ff0000
palette g #00ff0080 half-clear green
layer
r..
...
layer
...
..g
)");
  ASSERT_EQ(m.Width(), 3);
  ASSERT_EQ(m.Height(), 2);
  ASSERT_EQ(m.Depth(), 2);
  EXPECT_EQ(m.ColorAt(0, 0, 1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m.ColorAt(2, 1, 0), (Color{0, 1, 0, 128.0f / 255.0f}));
  EXPECT_FALSE(m.Filled(0, 0, 0));
  EXPECT_EQ(m.BoundsMin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(m.BoundsMax(), (Vec3{3, 4, 6}));

  // Each separate voxel shows all six faces, in its own colour.
  const MeshData mesh = m.BuildMesh();
  std::map<float, int> verticesByRed;
  for (const Color& c : mesh.colors) ++verticesByRed[c.r];
  EXPECT_EQ(verticesByRed[1.0f], 24);
  EXPECT_EQ(verticesByRed[0.0f], 24);
}

TEST(VoxelModel, MergesOnlyFacesOfOneColour) {
  // A 3x1x1 bar, the middle voxel another colour: the long sides split in three.
  const VoxelModel bar = ParseOrFail("voxel 1\npalette a #ffffff\npalette b #000000\nlayer\naba\n");
  EXPECT_EQ(bar.BuildMesh().indices.size() / 6, 2u + 4u * 3u);
  const VoxelModel plain = ParseOrFail("voxel 1\npalette a #ffffff\nlayer x4\naaa\n");
  EXPECT_EQ(plain.BuildMesh().indices.size() / 6, 6u);
}

TEST(VoxelModel, BadFilesSayWhatAndWhere) {
  struct Case {
    const char* text;
    const char* expected;  // the start of the error message
  };
  const Case cases[] = {
      {"voxel 1\npalette a #ff0000\nlayer\naz\n", "test:4: 'z' is not in the palette"},
      {"voxel 1\npalette a #ff000\nlayer\na\n", "test:2: a colour reads #rrggbb"},
      {"voxel 1\npalette a #ff0000\npalette a #00ff00\n", "test:3: 'a' is already in the palette"},
      {"voxel 1\npalette . #ff0000\n", "test:2: '.' cannot be a palette key"},
      {"voxel 1\npalette a #ff0000\nlayer\naa\na\n", "test:5: this row has 1 voxels, the first row has 2"},
      {"voxel 1\npalette a #ff0000\nlayer\na\na\nlayer\na\n",
       "test:6: this layer has 1 rows, the first layer has 2"},
      {"voxel 1\npalette a #ff0000\nlayer\nlayer\na\n", "test:3: a layer without rows"},
      {"voxel 0\n", "test:1: a voxel edge must be a positive number"},
      {"voxel 1\nsize 3\n", "test:2: unknown directive 'size'"},
      {"voxel 1\na\n", "test:2: a row before the first 'layer' line"},
      {"voxel 1\npalette a #ff0000\nlayer x0\na\n", "test:3: the repeat count must read x1"},
      {"voxel 1\npalette a #ff0000\nlayer\na\norigin 0 0 0\n",
       "test:5: 'origin' must come before the first layer"},
      {"palette a #ff0000\nlayer\na\n", "test:3: the model needs a 'voxel' line"},
      {"voxel 1\n\n", "test:1: the model has no layers"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(VoxelModel::Parse(c.text, "test", error)) << c.text;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error << "\nfor:\n" << c.text;
  }
}

// Every shipped model loads, has a surface and a size that fits its role on a grid of
// 2-unit blocks: nothing taller than a tower of blocks, animals about a block wide.
TEST(VoxelModel, EveryShippedModelLoadsWithASensibleSize) {
  const std::filesystem::path folder = std::filesystem::path(FH_SOURCE_DIR) / "data" / "models";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(VoxelModel::kFileExtension)) continue;
    ++count;
    std::string error;
    const std::optional<VoxelModel> model = VoxelModel::LoadFile(entry.path(), error);
    ASSERT_TRUE(model) << error;
    const MeshData mesh = model->BuildMesh();
    EXPECT_TRUE(mesh.IsConsistent()) << file;
    EXPECT_GT(mesh.indices.size(), 0u) << file;
    const Vec3 size = model->Size();
    const std::string name = file.substr(0, file.size() - VoxelModel::kFileExtension.size());
    if (name == "backdrop" || name == "water") {
      EXPECT_GT(size.x, 4.0f) << file;  // planes that cover the grid
      continue;
    }
    EXPECT_GT(size.y, 0.2f) << file;
    EXPECT_LT(size.y, 5.0f) << file;
    EXPECT_LT(std::max(size.x, size.z), 4.5f) << file;
  }
  EXPECT_GE(count, 60);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A content file that is not what it seems: a FIFO (which blocked the read) or a file
// far larger than any model is refused with its reason, at once.
TEST(VoxelModelFile, AFifoOrAHugeFileIsRefusedWithoutReadingIt) {
  test_support::TempFolder dir;
  const std::filesystem::path fifo = dir.path / "fifo.vox";
  const std::filesystem::path huge = dir.path / "huge.vox";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::ofstream(huge) << "size 1 1 1\n";
  std::filesystem::resize_file(huge, std::uintmax_t{64} << 30);
  for (const auto& [file, reason] : {std::pair{fifo, "not a regular file"}, std::pair{huge, "more than"}}) {
    std::string error;
    EXPECT_FALSE(VoxelModel::LoadFile(file, error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// A folder of models meshes to the same result on one thread or several: meshes by name,
// the broken file named with its line, other files left alone.
TEST(VoxelModelFolder, LoadsEveryModelInNameOrderWhateverTheThreads) {
  test_support::TempFolder dir;
  const auto write = [&](const std::string& name, std::string_view text) {
    std::ofstream(dir.path / name) << text;
  };
  for (const char* name : {"fox", "bee", "tree", "carrot", "rock"})
    write(std::string(name) + ".vox.txt", kCube2);
  write("broken.vox.txt", "voxel 1\nlayer\nzz\n");
  write("README.md", "not a model");
  write(".vox.txt", kCube2);  // no mesh name

  const VoxelModelFolder one = VoxelModelFolder::Load(dir.path, 1);
  std::vector<std::string> names;
  for (const auto& [name, mesh] : one.meshes) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"bee", "carrot", "fox", "rock", "tree"}));
  ASSERT_EQ(one.errors.size(), 1u);
  EXPECT_NE(one.errors[0].find("broken.vox.txt:3:"), std::string::npos) << one.errors[0];

  const VoxelModelFolder four = VoxelModelFolder::Load(dir.path, 4);
  ASSERT_EQ(four.meshes.size(), one.meshes.size());
  for (std::size_t i = 0; i < one.meshes.size(); ++i) {
    EXPECT_EQ(four.meshes[i].first, one.meshes[i].first);
    EXPECT_EQ(four.meshes[i].second.indices, one.meshes[i].second.indices);
  }
  EXPECT_EQ(four.errors, one.errors);

  MeshLibrary library;
  VoxelModelFolder taken = four;
  taken.AddTo(library);
  EXPECT_TRUE(library.Contains("rock"));
  EXPECT_TRUE(taken.meshes.empty());
  EXPECT_FALSE(VoxelModelFolder::Load(dir.path / "missing", 2).errors.empty());
}

}  // namespace
}  // namespace engine
