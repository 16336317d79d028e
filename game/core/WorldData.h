#pragma once
// The content description of one themed world: what the generator builds, which
// animal, enemies and climate it has. One per world, owned by the world catalogue;
// event records carry a pointer to it for one firing.

#include <string>

namespace game {

struct WorldData {
  std::string worldID;  // "x1".."x14"
  // FIXME: the world catalogue adds the content fields (templates, climate, colours).
};

}  // namespace game
