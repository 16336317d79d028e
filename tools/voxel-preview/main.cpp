// voxel-preview: draws voxel models of data/models/ to a PNG, to look at them without
// the game. One model gives one large picture; several (or none named: every model of
// the folder) give a contact sheet. Each cell shows the model from an angle and from
// straight above, as the game's camera mostly sees it, standing on a 2x2 ground tile
// for scale, with its name and size in world units.

#include <toml++/toml.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PreviewCanvas.h"
#include "engine/render/VoxelModel.h"

namespace {

using engine::Color;
using engine::MeshData;
using engine::VoxelModel;
using voxelpreview::PreviewCanvas;
using voxelpreview::View;

// One requested file. When loading fails, model is empty and error holds the message main prints;
// the entry still gets a cell.
struct Entry {
  std::string name;
  std::optional<VoxelModel> model;
  std::string error;
};

// "#ff8000" gives about (1, 0.5, 0). Text of another length or without the # gives white, and a
// channel that sscanf does not reach keeps its 255.
Color ParseHex(const std::string& hex) {
  unsigned r = 255, g = 255, b = 255;
  if (hex.size() == 7 && hex[0] == '#') std::sscanf(hex.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
  return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

// The material colour each mesh gets in the first world that uses it, following the
// world builder's rules by tag, so white scenery shows as the game draws it.
std::map<std::string, Color> WorldTints(const std::string& file) {
  // Filled with emplace, which keeps an existing key: this is what makes the first world with a
  // colour for a mesh win over later ones.
  std::map<std::string, Color> tints;
  toml::table worlds;
  try {
    worlds = toml::parse_file(file);
  } catch (const toml::parse_error& e) {
    // Tints are optional, so a worlds file that cannot be parsed costs a message and leaves the
    // models white.
    std::fprintf(stderr, "%s: %s (no world colours)\n", file.c_str(), e.what());
    return tints;
  }
  // A material may be one string or a list of them, of which the first counts. A missing key, an
  // empty list or a value that is not a string gives nullopt.
  auto first = [](toml::node_view<const toml::node> list) -> std::optional<std::string> {
    if (const toml::array* a = list.as_array(); a && !a->empty()) return a->front().value<std::string>();
    return list.value<std::string>();
  };
  if (const toml::array* list = std::as_const(worlds)["world"].as_array()) {
    for (const toml::node& node : *list) {
      const toml::table& w = *node.as_table();
      const std::string name = w["worldName"].value_or(std::string());
      auto m = w["materials"];
      // Ground and backdrop are not looked up through the environment list, so their mesh names
      // are fixed here.
      if (const auto ground = first(m["ground"])) tints.emplace("block", ParseHex(*ground));
      if (const auto backdrop = first(m["background"])) tints.emplace("backdrop", ParseHex(*backdrop));
      if (const toml::array* env = w["environment"].as_array()) {
        for (const toml::node& e : *env) {
          const auto object = toml::node_view<const toml::node>(e);
          const std::string mesh = object["mesh"].value_or(std::string());
          const std::string tag = object["tag"].value_or(std::string());
          std::optional<std::string> colour;
          // The cases tied to one world must come before the general Trees and Cactus case. Trees
          // in "Desert" take aquaPlant, while Trees in other worlds take tree; a tag that matches
          // no case leaves the mesh without a tint.
          if (tag == "Cactus" && name == "Aqua")
            colour = first(m["aquaPlant"]);
          else if (tag == "Rocks")
            colour = first(m["rock"]);
          else if (tag == "Trees" && name == "Desert")
            colour = first(m["aquaPlant"]);
          else if (tag == "Trees" || tag == "Cactus")
            colour = first(m["tree"]);
          else if (tag == "Home")
            colour = first(m["home"]);
          // A world that lacks the colour adds nothing, so a later world can still supply it.
          if (colour) tints.emplace(mesh, ParseHex(*colour));
        }
      }
    }
  }
  return tints;
}

// A 2x2 tile under the model's lowest point: the top of the block it stands on.
MeshData GroundTile(float y) {
  MeshData tile;
  // The box is 0.1 thick and its middle lies 0.05 below y, which puts its top face at y, where the
  // model stands.
  tile.AddBox({0, y - 0.05f, 0}, {2, 0.1f, 2}, Color{0.62f, 0.66f, 0.6f, 1});
  return tile;
}

// Draws one model into the cell at (x, y); `fitted` tells whether it had to be shrunk.
void DrawCell(PreviewCanvas& canvas, const Entry& entry, int x, int y, int cellWidth, int cellHeight,
              float pixelsPerUnit, const View& angle, Color tint, int textScale) {
  // At text scale 2 this is 24 pixels, the same 24 main adds to the cell height; change both
  // together or the two view areas stop being square.
  const int labelHeight = 12 * textScale;
  // Leaves one pixel along each edge in the canvas background, so neighbouring cells stay apart.
  canvas.FillRect(x + 1, y + 1, x + cellWidth - 1, y + cellHeight - 1, Color{0.93f, 0.93f, 0.9f, 1});
  if (!entry.model) {
    canvas.FillRect(x + 1, y + 1, x + cellWidth - 1, y + cellHeight - 1, Color{1, 0.7f, 0.7f, 1});
    canvas.Text(x + 4, y + 4, entry.name + ": does not load", Color::Black(), textScale);
    return;
  }
  const MeshData mesh = entry.model->BuildMesh();
  const MeshData tile = GroundTile(entry.model->BoundsMin().y);
  const engine::Vec3 size = entry.model->Size();
  const int viewWidth = cellWidth / 2, viewHeight = cellHeight - labelHeight;

  bool fitted = false;
  View views[2] = {angle, angle};
  views[1].pitchDegrees = 89.5f;
  views[1].yawDegrees = 180;  // from behind, so the model's front is up on the page
  float scale = pixelsPerUnit;
  for (View& v : views) {
    // At one pixel per unit the extent comes out in world units, so dividing the view's size by it
    // gives a scale directly.
    v.pixelsPerUnit = 1;
    float minX, minY, maxX, maxY;
    PreviewCanvas::Extent(mesh, v, minX, minY, maxX, maxY);
    // The 0.9 leaves a margin, and the 1e-3 floor avoids dividing by zero for an empty or flat
    // mesh. In a 300-pixel view a model 5 units across fits at 54 pixels per unit.
    const float fit =
        0.9f * std::min(viewWidth / std::max(maxX - minX, 1e-3f), viewHeight / std::max(maxY - minY, 1e-3f));
    // Both views end up with the smaller of the two fits, so they show the model at the same
    // scale. It is lowered, never raised: a wish for 80 becomes 54 in the example above, and the
    // label says so.
    if (fit < scale) scale = fit, fitted = true;
  }
  for (int i = 0; i < 2; ++i) {
    View v = views[i];
    v.pixelsPerUnit = scale;
    v.tint = tint;
    float minX, minY, maxX, maxY;
    PreviewCanvas::Extent(mesh, v, minX, minY, maxX, maxY);
    // Extents are relative to the pivot, so subtracting their middle centres the drawn shape and
    // not the pivot. An extent of -40 to 120 in a view 300 wide at x = 0 puts the pivot at 110 and
    // the mesh at 70 to 230.
    v.centerX = x + i * viewWidth + viewWidth * 0.5f - (minX + maxX) * 0.5f;
    v.centerY = y + labelHeight + viewHeight * 0.5f - (minY + maxY) * 0.5f;
    // Shares the model's centre and scale so that the tile stays under it, but keeps its own
    // colour.
    View tileView = v;
    tileView.tint = Color::White();
    // The tile goes first so that translucent parts of the model blend over it; drawn later, it
    // would fail the depth test behind them.
    canvas.DrawMesh(tile, tileView);
    canvas.DrawMesh(mesh, v);
  }
  char label[128];
  // Longer labels are cut to the buffer, still terminated.
  std::snprintf(label, sizeof label, "%s  %.2f x %.2f x %.2f%s", entry.name.c_str(), size.x, size.y, size.z,
                fitted ? "  (shrunk)" : "");
  canvas.Text(x + 4, y + 3, label, Color::Black(), textScale);
}

}  // namespace

// Loads the models, lays them out in a grid, draws each cell and writes the halved picture.
// Returns 1 when there is nothing to draw or the PNG cannot be written, and 2 when it was written
// but some models did not load.
int main(int argc, char** argv) {
  CLI::App app{"Draws voxel models to a PNG: one model large, several as a contact sheet."};
  std::vector<std::string> names;
  std::string folder = "data/models";
  std::string output = "voxel-preview.png";
  std::string tintHex;
  std::string worldsFile = "data/worlds.toml";
  int columns = 6;
  int cell = 300;
  float pixelsPerUnit = 40;
  // Only its yaw and pitch matter; DrawCell replaces scale, centre and tint.
  View angle;
  app.add_option("models", names, "model files or mesh names (none: every model of --folder)");
  app.add_option("--folder", folder, "the models folder, for mesh names")->capture_default_str();
  app.add_option("-o,--output", output, "the PNG to write")->capture_default_str();
  app.add_option("--tint", tintHex,
                 "material colour to multiply every model by, #rrggbb (default: each\n"
                 "mesh's colour in the first world that uses it, white for the rest)");
  app.add_option("--worlds", worldsFile, "the worlds file the default tints come from")
      ->capture_default_str();
  app.add_option("--columns", columns, "cells per row of a contact sheet")->capture_default_str();
  app.add_option("--cell", cell, "cell width in pixels (two views side by side)")->capture_default_str();
  app.add_option("--scale", pixelsPerUnit,
                 "pixels per world unit in a contact sheet; larger models are shrunk")
      ->capture_default_str();
  app.add_option("--yaw", angle.yawDegrees, "angle of the side view about the vertical")
      ->capture_default_str();
  app.add_option("--pitch", angle.pitchDegrees, "tilt of the side view, 90 straight down")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  std::vector<std::filesystem::path> files;
  if (names.empty()) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().ends_with(VoxelModel::kFileExtension)) files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the sheet the same from run to run.
    std::sort(files.begin(), files.end());
  } else {
    // An existing path is taken as it is; otherwise the argument counts as a mesh name in the
    // folder.
    for (const std::string& n : names)
      files.push_back(std::filesystem::exists(n) ? std::filesystem::path(n) : VoxelModel::FileFor(folder, n));
  }
  if (files.empty()) {
    std::fprintf(stderr, "no models found in %s\n", folder.c_str());
    return 1;
  }

  std::vector<Entry> entries;
  int failures = 0;
  for (const auto& file : files) {
    Entry e;
    e.name = file.filename().string();
    // The bare name is both the label and the key into the tints, so the extension has to go.
    if (e.name.ends_with(VoxelModel::kFileExtension))
      e.name.resize(e.name.size() - VoxelModel::kFileExtension.size());
    e.model = VoxelModel::LoadFile(file, e.error);
    if (!e.model) {
      std::fprintf(stderr, "%s\n", e.error.c_str());
      ++failures;
    }
    entries.push_back(std::move(e));
  }

  // Drawn at twice the size and halved, for smooth edges.
  const std::map<std::string, Color> tints =
      tintHex.empty() ? WorldTints(worldsFile) : std::map<std::string, Color>{};
  const bool single = entries.size() == 1;
  // Kept between 1 and the number of entries, so the division for rows is valid and a short list
  // leaves no empty columns. Eight models at 6 columns give (8 + 5) / 6 = 2 rows.
  const int cols = single ? 1 : std::max(1, std::min(columns, static_cast<int>(entries.size())));
  const int rows = (static_cast<int>(entries.size()) + cols - 1) / cols;
  // Sizes here are doubled for the later halving: a cell of 300 is drawn 600 by 324 and ends as
  // 300 by 162.
  const int cellWidth = 2 * (single ? std::max(cell, 800) : cell);
  const int cellHeight = cellWidth / 2 + 24;
  // A single model asks for a scale so large that DrawCell nearly always shrinks it to fit, which
  // makes it fill the picture; --scale has no effect then.
  const float ppu = 2 * (single ? 1000.0f : pixelsPerUnit);
  PreviewCanvas canvas(cols * cellWidth, rows * cellHeight, Color{0.55f, 0.55f, 0.58f, 1});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
    // Without an entry the model stays white, that is, in its own colours. A --tint given on the
    // command line overrides the lookup for every model.
    const auto tinted = tints.find(entries[i].name);
    const Color tint = !tintHex.empty()        ? ParseHex(tintHex)
                       : tinted != tints.end() ? tinted->second
                                               : Color::White();
    DrawCell(canvas, entries[i], cx * cellWidth, cy * cellHeight, cellWidth, cellHeight, ppu, angle, tint, 2);
  }
  if (!canvas.Downsampled().WritePng(output)) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("%s: %zu model(s), %d failed to load\n", output.c_str(), entries.size(), failures);
  return failures == 0 ? 0 : 2;
}
