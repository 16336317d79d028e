#pragma once
// What a script's lines do to the game scene: `fire` sends a record on its bus, `press`
// clicks a button, `state` logs how the run stands, `read` logs a label's text. The
// script player calls these; the headless and the windowed runs share them.

#include <optional>
#include <string>
#include <vector>

#include "app/headless/Script.h"

namespace engine {
class Scene;
}

namespace app {

class GameScene;

// Checks every `fire` line against the records before anything runs, so a typo
// fails at once rather than minutes into a run.
[[nodiscard]] std::optional<std::string> CheckFireActions(const Script& script);

// Fires a script's record on its bus, naming scene objects as the scene has them now.
[[nodiscard]] std::optional<std::string> FireFromScript(GameScene& game, const ScriptAction& a);

// Clicks the clickable button with this handler, as a finger would: a frozen or
// shrunk-away button ignores it (and the log says none was there).
void PressFromScript(engine::Scene& scene, const std::string& handler);

// One log line of what a test wants to see: where the animal is and how the run stands.
void LogState(GameScene& game);

// For the `read` script action: the text of the first label shown on the screen whose
// object has this name, as a log line `read NAME: TEXT`; for an image without a label
// (a bar), its fill amount, `read NAME: fill=0.40`. "Screen/label" looks for the label
// under the object named Screen (names repeat across screens).
void LogLabel(GameScene& game, const std::string& name);

// For the `rect` script action: where the first UI object shown with this name is drawn,
// its own scale and its parents' taken in, as a log line
// `rect NAME: LEFT BOTTOM RIGHT TOP` in screen pixels (origin bottom-left), or
// `rect NAME: not on screen`. Names as for `read`.
void LogRect(GameScene& game, const std::string& name);

// For the `service` script action: sends one request to the game's online services and,
// when its answer arrives, writes a log line `service WHAT: ...` (for tests to read).
void ServiceFromScript(GameScene& game, const std::vector<std::string>& args);

}  // namespace app
