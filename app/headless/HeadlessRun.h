#pragma once
// The game without a window: fixed frames as fast as they run, drawn by the null
// renderer, until the script or the time limit ends it or the player quits.

namespace app {

class GameScene;
class ScriptPlayer;

void RunHeadless(GameScene& game, ScriptPlayer& player, double limit, float frameDt);

}  // namespace app
