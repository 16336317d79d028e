/*
 * Chooses the render resolution at start-up in three steps: Prepare builds the list, IndexInForce
 * picks an entry and Apply sets it. Prepare must come first, as the others read the list and the
 * default it fills in.
 */
#include "game/ui/GameResolutionInitializer.h"

#include <spdlog/spdlog.h>

#include "engine/platform/Display.h"
#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "game/core/constants/Constants.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace game {

void ResolutionChoice::Prepare(const engine::Settings* settings, engine::Display* display) {
  choosenResolutionIndex = settings ? settings->GetInt(Constants::Keys::KEY_RESOLUTION, -1) : -1;
  if (display) {
    display->targetFrameRate = 60;
    display->vSyncCount = 0;
  }
  const engine::PixelSize system = display ? display->SystemSize() : engine::PixelSize{};
  // The size goes in as width and height, but the two numbers after it are height first, then
  // width.
  resolutions = Constants::GetResolutions(
      {static_cast<float>(system.width), static_cast<float>(system.height)}, system.height, system.width);
  defaultResolutionIndex = Constants::DefaultResolutionIndex(static_cast<int>(resolutions.size()));
}

int ResolutionChoice::IndexInForce() const noexcept {
  // With four entries a stored 3 is used, while a stored 4, perhaps left from a display with a
  // longer list, falls to the default.
  if (choosenResolutionIndex == -1 || choosenResolutionIndex >= static_cast<int>(resolutions.size()))
    return defaultResolutionIndex;
  // A negative index other than -1 can only come from an edited settings file; it is
  // out of range as much as one past the end.
  return choosenResolutionIndex < 0 ? defaultResolutionIndex : choosenResolutionIndex;
}

void ResolutionChoice::LogIndex(int index) const {
  // Also covers an empty list, where even the default index has no entry.
  if (index < 0 || index >= static_cast<int>(resolutions.size())) return;
  const ResolutionData& r = resolutions[static_cast<std::size_t>(index)];
  spdlog::info("{}x{} is set", r.width, r.height);
}

void ResolutionChoice::Apply(engine::Display* display, int index) const {
  if (index < 0 || index >= static_cast<int>(resolutions.size())) return;
  const ResolutionData& r = resolutions[static_cast<std::size_t>(index)];
  if (display) display->SetResolution(r.width, r.height, true);
  // Recorded even without a display; 1280 by 720 gives "1280 * 720".
  UiUpdatedStaticValues::currentGameResolution = std::to_string(r.width) + " * " + std::to_string(r.height);
}

void GameResolutionInitializer::OnEnable() {
  engine::Scene& scene = GetScene();
  auto* display = scene.Find<engine::Display>();
  choice.Prepare(scene.Find<engine::Settings>(), display);
  const int index = choice.IndexInForce();
  choice.LogIndex(index);
  choice.Apply(display, index);
}

}  // namespace game
