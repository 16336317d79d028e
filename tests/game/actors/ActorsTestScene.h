#pragma once
// A tiny game scene for the enemy and collectable tests: the game-event bus, a
// physics world, a grid of ground blocks whose tops are at y = 0 (cells 2 units
// apart, column by column as the generator lists them) and a stand-in player.

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"

namespace actors_test {

constexpr int kGround = 8, kPlayer = 9, kEnemy = 10, kObstacle = 11;

struct ActorsScene : ::testing::Test {
  engine::Scene scene{7};
  engine::Physics physics{scene};
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;

  ActorsScene() {
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
  }

  // Ground blocks of a width x depth grid; returns the cells, column by column.
  std::vector<engine::Vec3> Grid(int width, int depth, engine::Vec3 blockSize = {2, 1, 2}) {
    std::vector<engine::Vec3> cells;
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < depth; ++r) {
        const engine::Vec3 cell{c * 2.0f, 0, r * 2.0f};
        engine::GameObject& block = scene.CreateObject("Block");
        block.SetLayer(kGround);
        block.GetTransform().SetPosition(cell - engine::Vec3{0, blockSize.y / 2, 0});
        block.AddComponent<engine::BoxCollider>(blockSize);
        cells.push_back(cell);
      }
    return cells;
  }
  // The cells of a grid without its blocks (for tests that need no ground).
  static std::vector<engine::Vec3> Cells(int width, int depth) {
    std::vector<engine::Vec3> cells;
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < depth; ++r) cells.push_back({c * 2.0f, 0, r * 2.0f});
    return cells;
  }
  // Stands in for the player animal: what the collectables' casts look for.
  engine::GameObject& Player(engine::Vec3 at) {
    engine::GameObject& p = scene.CreateObject("Squirrel");
    p.SetTag("Player");
    p.SetLayer(kPlayer);
    p.GetTransform().SetPosition(at);
    p.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    return p;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(0.02f);
  }
};

}  // namespace actors_test
