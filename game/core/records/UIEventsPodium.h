#pragma once
// UI-bus records of the podium scene. Each record is built by its producer for one firing and carries
// plain data; fields a producer does not set keep the defaults below. Fields(self, visitor) lists the
// fields in order, for the trace and for scripts.

#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "game/core/bus/EventInfo.h"

namespace game {

// Order to build or tear down the podium scene with names.
class BuildStaticWorld final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "BuildStaticWorld";

  int screenId = 0;        // asking screen
  bool isBuild = false;    // build or tear down
  int objectsToSpawn = 0;  // number of names
  int rankStartFrom = 0;   // rank of the first name
  std::vector<std::string> nameList;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("screenId", self.screenId);
    visit("isBuild", self.isBuild);
    visit("objectsToSpawn", self.objectsToSpawn);
    visit("rankStartFrom", self.rankStartFrom);
    visit("nameList", self.nameList);
  }
};

// Where the podium figures stand, for their name labels.
class SpawnNameAtPosList final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "SpawnNameAtPosList";

  std::vector<engine::Vec3> posList;
  std::vector<std::string> nameList;
  bool isShow = false;
  int objectsToSpawn = 1;
  int startRankFrom = 0;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("posList", self.posList);
    visit("nameList", self.nameList);
    visit("isShow", self.isShow);
    visit("objectsToSpawn", self.objectsToSpawn);
    visit("startRankFrom", self.startRankFrom);
  }
};

}  // namespace game
