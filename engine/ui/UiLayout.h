#pragma once
// Screens are data: a layout file in data/ui/ (TOML) describes a tree of named UI
// objects with their RectTransform, Image, Label and Button values. LoadLayout builds
// that tree under a parent object (a canvas or a screen root); code then finds the
// named objects with GameObject::FindChild("Panel/txtBest"). Bad content (unknown key,
// wrong type, missing file) is reported with the file and the key, and nothing is built.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/Math.h"

namespace engine {

class GameObject;
class Scene;

struct LayoutResult {
  GameObject* root = nullptr;  // the layout's top object, null on error
  std::string error;           // "data/ui/home.toml: nodes.btnStart.anchorMin: expected 2 numbers"
};

// The format is described in data/ui/README.md.
[[nodiscard]] LayoutResult LoadLayout(Scene& scene, const std::filesystem::path& file, GameObject* parent);
// The same from text already in memory; `sourceName` starts every error message.
[[nodiscard]] LayoutResult LoadLayoutFromText(Scene& scene, std::string_view text,
                                              std::string_view sourceName, GameObject* parent);

}  // namespace engine
