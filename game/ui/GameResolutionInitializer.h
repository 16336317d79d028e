#pragma once
// The render resolution at start-up: builds the offered list from the display, applies
// the stored "Quality" choice (or the default when none is stored or it is out of range
// for this display, without rewriting it) and fixes the frame rate at 60 without
// vertical sync. Lives on a scene object of its own, active from the start. The quality
// settings screen shares its steps through ResolutionChoice.

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "game/core/constants/Resolutions.h"

namespace engine {
class Display;
class Settings;
}  // namespace engine

namespace game {

// The members and steps the initializer and the quality screen have in common.
struct ResolutionChoice {
  int choosenResolutionIndex = -1;  // stored "Quality"; -1 when absent
  int defaultResolutionIndex = 0;
  std::vector<ResolutionData> resolutions;

  // Reads the stored index, sets 60 frames a second without vertical sync, and builds
  // the list from the display's size.
  void Prepare(const engine::Settings* settings, engine::Display* display);
  // The index to apply: the stored one when it is in the list, else the default.
  [[nodiscard]] int IndexInForce() const noexcept;
  // Logs "<w>x<h> is set" for the entry.
  void LogIndex(int index) const;
  // Renders at the entry from now on and records it as currentGameResolution.
  void Apply(engine::Display* display, int index) const;
};

class GameResolutionInitializer final : public engine::Component {
 public:
  void OnEnable() override;

 private:
  ResolutionChoice choice;
};

}  // namespace game
