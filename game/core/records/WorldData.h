#pragma once
// The content of one themed world: what the grid generator builds and which
// animal, enemies and climate the world has. One per world, made by scene
// assembly from data/ and owned by it for the app's lifetime; event records carry
// a pointer to it for one firing, and nothing changes it at run time.

#include <string>
#include <vector>

namespace engine {
class GameObject;
struct Material;
}  // namespace engine

namespace game {

struct WorldData {
  // Compared with "Aqua" (the underwater world) and "Desert" (the desert world);
  // not the catalogue name shown to the player.
  std::string worldName;
  std::string worldID;                                        // "x1".."x14"; the key of every look-up
  engine::GameObject* player = nullptr;                       // template of the player animal
  std::vector<engine::GameObject*> enemies;                   // templates of the enemy kinds
  std::vector<engine::GameObject*> environmentObjects;        // trees, rocks, houses, cacti, snowmen
  engine::GameObject* specialObject = nullptr;                // placed once per build in the underwater world
  const engine::Material* treeMaterial = nullptr;             // objects tagged "Trees" or "Cactus"
  const engine::Material* rockMaterial = nullptr;             // objects tagged "Rocks"
  const engine::Material* backgroundMaterial = nullptr;       // its colour is faded onto the backdrop
  std::vector<const engine::Material*> groundBlockMaterials;  // one picked at random per block
  std::vector<const engine::Material*> homeMaterials;         // one picked at random per "Home"
  std::vector<const engine::Material*>
      aquaPlantMaterials;  // underwater plants; the first also serves desert trees
};

}  // namespace game
