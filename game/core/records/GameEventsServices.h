#pragma once
// Game-bus records of start-up and the online services. Each record is built by its producer for one
// firing and carries plain data; fields a producer does not set keep the defaults below. Fields(self,
// visitor) lists the fields in order, for the trace and for scripts.

#include <string>
#include <string_view>

#include "game/core/bus/EventInfo.h"

namespace game {

// The cached remote-configuration record, defined with the save files.
class MyAllRemoteConfigData;

// The service platform reported its services available (fired on the main thread).
class FireBaseIsReady final : public EventInfo {
 public:
  static constexpr std::string_view Name = "FireBaseIsReady";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// A fetched remote configuration has been read into its record; it is cached to disk.
class RemoteConfigDataIsReady final : public EventInfo {
 public:
  static constexpr std::string_view Name = "RemoteConfigDataIsReady";

  const MyAllRemoteConfigData* rcData = nullptr;  // the whole configuration record, owned by the fetcher

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("rcData", self.rcData);
  }
};

// Fired once in the first physics step: saved data may be loaded and the first world built.
class AllMainObjectsAreReady final : public EventInfo {
 public:
  static constexpr std::string_view Name = "AllMainObjectsAreReady";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The saved data has been applied; the world manager picks the world to show or resume.
class DiskDataFetchOperationCompleted final : public EventInfo {
 public:
  static constexpr std::string_view Name = "DiskDataFetchOperationCompleted";

  int highScore = 0;              // best score so far
  int lastPlayedGridX = 0;        // grid width of the saved game; 0 when none is loaded
  std::string lastPlayedWorldID;  // world id of the saved game; empty when none

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("highScore", self.highScore);
    visit("lastPlayedGridX", self.lastPlayedGridX);
    visit("lastPlayedWorldID", self.lastPlayedWorldID);
  }
};

}  // namespace game
