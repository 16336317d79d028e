/*
 * Turns the text of a voxel model into a grid of palette slots, and that grid into a mesh.
 * LoadFile hands a file's text to Parse, which checks it line by line, fills the grid and ends
 * with ComputeBounds. BuildMesh reads the grid through SlotAt and takes its colours from the
 * palette. The grid is one flat array indexed x + width * (z + depth * y), where slot 0 is empty
 * space; Parse writes with that formula and SlotAt reads with it, so the two must change together.
 */
#include "engine/render/VoxelModel.h"

#include <algorithm>
#include <array>

#include "engine/runtime/FileRead.h"
#include "engine/runtime/ParseNumber.h"

namespace engine {
namespace {

constexpr char kEmpty = '.';
constexpr int kMaxEdge = 512;    // voxels along one axis; far beyond any model of the game
constexpr int kMaxRepeat = 512;  // copies of one layer

// The result is a view into `s`. Dropping a '\r' at the end lets text with CRLF line ends parse
// the same.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// One layer as written: its rows and how many times it stacks.
struct LayerText {
  int line = 0;
  int repeat = 1;
  // Views into the text given to Parse, valid only while that text lives; Parse turns them into
  // slot numbers before it returns.
  std::vector<std::string_view> rows;
  std::vector<int> rowLines;
};

}  // namespace

// Works in two stages: lines are checked and collected as they come, and the grid is sized and
// filled only once the last layer is known. On failure `error` reads like "name:12: message" and
// no model is returned; on success `error` is left as it was.
std::optional<VoxelModel> VoxelModel::Parse(std::string_view text, std::string_view sourceName,
                                            std::string& error) {
  int lineNumber = 0;
  int lastContentLine = 1;  // what is missing at the end is reported here
  auto fail = [&](int line, const std::string& message) -> std::optional<VoxelModel> {
    error = std::string(sourceName) + ":" + std::to_string(line) + ": " + message;
    return std::nullopt;
  };

  VoxelModel model;
  bool haveVoxelSize = false;
  std::optional<Vec3> origin;
  std::array<int, 256> slotOf{};  // palette character -> slot; 0 = not in the palette
  std::vector<LayerText> layers;

  std::size_t pos = 0;
  // The last line may lack a '\n': eol is then the text's size and pos lands one past it, which
  // ends the loop. Empty text still gets one pass, over an empty line.
  while (pos <= text.size()) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    lastContentLine = lineNumber;

    // A line with a blank in it is a directive; a row never has one. Only a row that
    // would read "layer" is taken for the directive, so the palette avoids that word.
    const bool directive = line.find_first_of(" \t") != std::string_view::npos || line == "layer";
    if (!directive) {
      if (layers.empty()) return fail(lineNumber, "a row before the first 'layer' line");
      LayerText& layer = layers.back();
      for (const char c : line) {
        // A plain char may be signed, and a byte above 127 would then be a negative index into
        // slotOf.
        const auto u = static_cast<unsigned char>(c);
        if (c != kEmpty && slotOf[u] == 0)
          return fail(lineNumber, std::string("'") + c + "' is not in the palette");
      }
      if (line.size() > static_cast<std::size_t>(kMaxEdge))
        return fail(lineNumber, "a row longer than " + std::to_string(kMaxEdge) + " voxels");
      // The first row of the first layer sets the width. Holding later rows to it lets the fill
      // loop below index them without checks.
      if (!layers.front().rows.empty() && line.size() != layers.front().rows.front().size())
        return fail(lineNumber, "this row has " + std::to_string(line.size()) +
                                    " voxels, the first row has " +
                                    std::to_string(layers.front().rows.front().size()));
      layer.rows.push_back(line);
      layer.rowLines.push_back(lineNumber);
      continue;
    }

    const std::vector<std::string_view> words = Words(line);
    const std::string_view keyword = words.front();
    if (keyword == "layer") {
      // A layer is known to be complete only when the next one starts, so these checks look at the
      // previous layer. The last layer gets the same checks after the loop.
      if (!layers.empty() && layers.back().rows.empty())
        return fail(layers.back().line, "a layer without rows");
      if (layers.size() > 1 && layers.back().rows.size() != layers.front().rows.size())
        return fail(layers.back().line, "this layer has " + std::to_string(layers.back().rows.size()) +
                                            " rows, the first layer has " +
                                            std::to_string(layers.front().rows.size()));
      LayerText next{.line = lineNumber};
      if (words.size() > 2) return fail(lineNumber, "'layer' takes at most a repeat count such as x3");
      if (words.size() == 2) {
        // For "x3", ParseNumber gets "3". The length test comes first, so a bare "x" is refused
        // before anything is parsed.
        if (words[1].size() < 2 || words[1][0] != 'x' || !ParseNumber(words[1].substr(1), next.repeat) ||
            next.repeat < 1 || next.repeat > kMaxRepeat)
          return fail(lineNumber, "the repeat count must read x1 to x" + std::to_string(kMaxRepeat) +
                                      ", not '" + std::string(words[1]) + "'");
      }
      layers.push_back(next);
      continue;
    }
    // Rows are checked against the palette as they are read, so the palette has to be complete by
    // the first layer.
    if (!layers.empty())
      return fail(lineNumber, "'" + std::string(keyword) + "' must come before the first layer");
    if (keyword == "voxel") {
      std::array<float, 3> edge{};
      if (words.size() != 2 && words.size() != 4)
        return fail(lineNumber, "'voxel' takes one edge length or three (x y z)");
      for (std::size_t i = 1; i < words.size(); ++i)
        if (!ParseNumber(words[i], edge[i - 1]) || edge[i - 1] <= 0)
          return fail(lineNumber,
                      "a voxel edge must be a positive number, not '" + std::string(words[i]) + "'");
      if (words.size() == 2) edge[1] = edge[2] = edge[0];
      model.voxelSize = {edge[0], edge[1], edge[2]};
      haveVoxelSize = true;
    } else if (keyword == "origin") {
      std::array<float, 3> o{};
      if (words.size() != 4) return fail(lineNumber, "'origin' takes three numbers (x y z, in voxels)");
      for (std::size_t i = 1; i < 4; ++i)
        if (!ParseNumber(words[i], o[i - 1]))
          return fail(lineNumber, "'" + std::string(words[i]) + "' is not a number");
      origin = Vec3{o[0], o[1], o[2]};
    } else if (keyword == "palette") {
      if (words.size() < 3)
        return fail(lineNumber, "'palette' takes a character and a colour such as #ff8800");
      if (words[1].size() != 1)
        return fail(lineNumber, "a palette key is one character, not '" + std::string(words[1]) + "'");
      const char key = words[1][0];
      // A row starting with '#' would be skipped as a comment, and '.' must keep slot 0 to stay
      // empty space.
      if (key == kEmpty || key == '#')
        return fail(lineNumber, std::string("'") + key + "' cannot be a palette key ('.' is empty space)");
      const auto u = static_cast<unsigned char>(key);
      if (slotOf[u] != 0) return fail(lineNumber, std::string("'") + key + "' is already in the palette");
      // A slot is stored in one byte, so 255 is the last number that fits.
      if (model.palette.size() >= 256) return fail(lineNumber, "a palette holds at most 255 colours");
      const std::optional<Color> color = ParseHexColor(words[2]);
      if (!color)
        return fail(lineNumber, "a colour reads #rrggbb or #rrggbbaa, not '" + std::string(words[2]) + "'");
      // The slot is the index the colour is about to get. As 0 means "not in the palette", this
      // relies on the palette already holding an entry at index 0.
      slotOf[u] = static_cast<int>(model.palette.size());
      model.palette.push_back(*color);
    } else {
      return fail(lineNumber, "unknown directive '" + std::string(keyword) +
                                  "' (expected voxel, origin, palette or layer)");
    }
  }

  const int lastLine = lastContentLine;
  if (layers.empty()) return fail(lastLine, "the model has no layers");
  if (layers.back().rows.empty()) return fail(layers.back().line, "a layer without rows");
  if (layers.size() > 1 && layers.back().rows.size() != layers.front().rows.size())
    return fail(layers.back().line, "this layer has " + std::to_string(layers.back().rows.size()) +
                                        " rows, the first layer has " +
                                        std::to_string(layers.front().rows.size()));
  if (!haveVoxelSize) return fail(lastLine, "the model needs a 'voxel' line (edge of one voxel)");

  model.width = static_cast<int>(layers.front().rows.front().size());
  model.depth = static_cast<int>(layers.front().rows.size());
  int height = 0;
  for (const LayerText& layer : layers) height += layer.repeat;
  // The width was limited row by row while reading. With each axis at most 512, the grid has at
  // most 512 * 512 * 512 = 134217728 cells, so the int index arithmetic cannot overflow; the test
  // must stay ahead of the allocation.
  if (model.depth > kMaxEdge || height > kMaxEdge)
    return fail(lastLine, "the model is larger than " + std::to_string(kMaxEdge) + " voxels along an axis");
  model.height = height;
  model.slots.assign(static_cast<std::size_t>(model.width) * model.depth * model.height, 0);

  int y = 0;
  // Layers stack upwards from y = 0, and y runs on across copies: a first layer with x2 fills y 0
  // and 1, and the next one starts at y 2.
  for (const LayerText& layer : layers) {
    for (int copy = 0; copy < layer.repeat; ++copy, ++y) {
      for (int row = 0; row < model.depth; ++row) {
        // The first row of a layer is the front: the top of the page is where the model faces.
        const int z = model.depth - 1 - row;
        const std::string_view chars = layer.rows[static_cast<std::size_t>(row)];
        for (int x = 0; x < model.width; ++x) {
          const auto u = static_cast<unsigned char>(chars[static_cast<std::size_t>(x)]);
          model.slots[static_cast<std::size_t>(x + model.width * (z + model.depth * y))] =
              static_cast<std::uint8_t>(slotOf[u]);
        }
      }
    }
  }

  // Without an 'origin' line it is the middle of the floor: a model 10 wide and 6 deep gets (5, 0,
  // 3). This waits until width and depth are known.
  model.origin = origin.value_or(Vec3{model.width * 0.5f, 0.0f, model.depth * 0.5f});
  model.ComputeBounds();
  return model;
}

std::optional<VoxelModel> VoxelModel::LoadFile(const std::filesystem::path& file, std::string& error) {
  const FileBytes read = ReadWholeFile(file);
  if (!read.bytes) {
    error = file.string() + ": cannot be read (" + read.problem + ")";
    return std::nullopt;
  }
  return Parse(*read.bytes, file.string(), error);
}

std::filesystem::path VoxelModel::FileFor(const std::filesystem::path& folder, std::string_view mesh) {
  return folder / (std::string(mesh) + std::string(kFileExtension));
}

// Outside the grid counts as empty. BuildMesh relies on this: for a voxel at the border it asks
// one step outside, and the 0 it gets makes the outer face appear.
int VoxelModel::SlotAt(int x, int y, int z) const noexcept {
  if (x < 0 || y < 0 || z < 0 || x >= width || y >= height || z >= depth) return 0;
  return slots[static_cast<std::size_t>(x + width * (z + depth * y))];
}

int VoxelModel::FilledCount() const noexcept {
  return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](std::uint8_t s) { return s != 0; }));
}

// Gives the voxel's lowest corner, not its centre, measured from the origin and still in voxel
// units; callers scale by voxelSize. For the far side they pass the coordinate plus 1.
Vec3 VoxelModel::ToModel(int x, int y, int z) const noexcept {
  return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} - origin;
}

void VoxelModel::ComputeBounds() noexcept {
  // The starting values lie where the first filled voxel replaces both. hi is the far side, hence
  // the + 1: a lone voxel at x = 3 spans 3 to 4.
  std::array<int, 3> lo = {width, height, depth}, hi = {0, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int z = 0; z < depth; ++z)
      for (int x = 0; x < width; ++x) {
        if (!Filled(x, y, z)) continue;
        lo = {std::min(lo[0], x), std::min(lo[1], y), std::min(lo[2], z)};
        hi = {std::max(hi[0], x + 1), std::max(hi[1], y + 1), std::max(hi[2], z + 1)};
      }
  // A filled voxel makes hi[0] at least 1, so 0 means the grid is empty. lo would then lie beyond
  // hi, so the box collapses to a point instead.
  if (hi[0] == 0) {
    boundsMin = boundsMax = Vec3{};
    return;
  }
  boundsMin = ToModel(lo[0], lo[1], lo[2]).Scaled(voxelSize);
  boundsMax = ToModel(hi[0], hi[1], hi[2]).Scaled(voxelSize);
}

MeshData VoxelModel::BuildMesh(VoxelMeshOptions options) const {
  MeshData mesh;
  const std::array<int, 3> dims = {width, height, depth};
  auto slotAt = [this](const std::array<int, 3>& c) { return SlotAt(c[0], c[1], c[2]); };

  // For each axis d and each side, walk the slices across d; in a slice, mark the faces
  // of filled voxels whose neighbour on that side is empty, then cover the marks with
  // rectangles of one colour (one voxel each when merging is off).
  std::vector<int> mask;
  for (int d = 0; d < 3; ++d) {
    // The cyclic order (y, z for x; z, x for y; x, y for z) makes u, v and d right-handed on each
    // axis, which the corner order below depends on.
    const int u = (d + 1) % 3, v = (d + 2) % 3;
    mask.assign(static_cast<std::size_t>(dims[u]) * dims[v], 0);
    for (const int side : {-1, +1}) {
      Vec3 normal;
      (d == 0 ? normal.x : d == 1 ? normal.y : normal.z) = static_cast<float>(side);
      for (int s = 0; s < dims[d]; ++s) {
        std::array<int, 3> c{};
        c[d] = s;
        for (int j = 0; j < dims[v]; ++j)
          for (int i = 0; i < dims[u]; ++i) {
            c[u] = i;
            c[v] = j;
            std::array<int, 3> n = c;
            n[d] += side;
            const int slot = slotAt(c);
            // Touching filled voxels get no face between them, whatever their colours: two side by
            // side give 10 faces, not 12. Each cell is written, zeros included, so nothing is left
            // from the slice before.
            mask[static_cast<std::size_t>(i + dims[u] * j)] = (slot != 0 && slotAt(n) == 0) ? slot : 0;
          }

        for (int j = 0; j < dims[v]; ++j)
          for (int i = 0; i < dims[u];) {
            const int slot = mask[static_cast<std::size_t>(i + dims[u] * j)];
            if (slot == 0) {
              ++i;
              continue;
            }
            int w = 1, h = 1;
            if (options.mergeFaces) {
              while (i + w < dims[u] && mask[static_cast<std::size_t>(i + w + dims[u] * j)] == slot) ++w;
              // The width is fixed first, then whole rows of that width are added. With AAA in one
              // row and AA. in the next, the rectangle stays 3 by 1 and the AA becomes its own
              // later.
              for (bool grow = true; grow && j + h < dims[v];) {
                for (int k = 0; k < w; ++k)
                  if (mask[static_cast<std::size_t>(i + k + dims[u] * (j + h))] != slot) grow = false;
                if (grow) ++h;
              }
            }
            // Clearing the covered cells keeps the scan and later rectangles from covering them
            // again.
            for (int b = 0; b < h; ++b)
              for (int k = 0; k < w; ++k) mask[static_cast<std::size_t>(i + k + dims[u] * (j + b))] = 0;

            // Corners in voxel units on the face's plane. Going round u then v turns
            // right-handedly about +d; the scene is left-handed, so that order is a front
            // face (counter-clockwise on screen) for the side facing -d, and reversed for +d.
            std::array<int, 3> corner{};
            // Voxel s spans s to s + 1, so for s = 3 the face towards -d lies at 3 and the one
            // towards +d at 4.
            corner[d] = s + (side > 0 ? 1 : 0);
            std::array<Vec3, 4> quad;
            const std::array<std::array<int, 2>, 4> uv = {{{i, j}, {i + w, j}, {i + w, j + h}, {i, j + h}}};
            for (std::size_t q = 0; q < 4; ++q) {
              corner[u] = uv[q][0];
              corner[v] = uv[q][1];
              quad[q] = ToModel(corner[0], corner[1], corner[2]).Scaled(voxelSize);
            }
            // Swapping corners 1 and 3 reverses the turn but keeps 0 and 2, the diagonal both
            // triangles share, so one index pattern serves both sides.
            if (side > 0) std::swap(quad[1], quad[3]);

            const auto base = static_cast<std::uint32_t>(mesh.positions.size());
            for (const Vec3& p : quad) {
              mesh.positions.push_back(p);
              mesh.normals.push_back(normal);
              mesh.colors.push_back(palette[static_cast<std::size_t>(slot)]);
            }
            for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + k);
            i += w;
          }
      }
    }
  }
  // Judged by the colours that reached a face: a see-through palette entry no visible face uses
  // does not count.
  mesh.translucent =
      std::any_of(mesh.colors.begin(), mesh.colors.end(), [](const Color& c) { return c.a < 1; });
  return mesh;
}

}  // namespace engine
