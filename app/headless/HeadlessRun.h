#pragma once
// The game without a window: fixed frames as fast as they run, drawn by the null
// renderer, until the script or the time limit ends it or the player quits.

#include <functional>
#include <optional>

namespace app {

class GameScene;
class ScriptPlayer;

// `nextDt`, when given, says each frame's time step instead of frameDt; nothing ends
// the run (a replay that is over).
void RunHeadless(GameScene& game, ScriptPlayer& player, double limit, float frameDt,
                 const std::function<std::optional<float>()>& nextDt = {});

}  // namespace app
