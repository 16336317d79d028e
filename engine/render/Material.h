#pragma once
// How a surface looks: a colour and, optionally, a texture by name. Materials are
// content: they are made once from data/ and shared by reference; renderers point
// to them and never own them. A tween may change a material's colour (the backdrop
// follows the world that way), which every renderer using it shows.

#include <string>

#include "engine/runtime/Math.h"

namespace engine {

struct Material {
  std::string name;
  Color color = Color::White();
  std::string texture;  // empty: the colour alone
};

}  // namespace engine
