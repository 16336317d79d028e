#pragma once
// The game's fixed numbers and names, one table per nested class, read directly by
// name. Constants is a namespace so that the tables owned by other subsystems
// (world ids, remote-configuration keys, analytics names, resolutions) can join it
// from their own headers.

#include <string_view>

namespace game::Constants {

// Index of each screen in the screen stack's list. -1 in ShowNewScreen asks to quit.
struct ScreenIDs {
  static constexpr int HOME = 0;
  static constexpr int GAME = 1;
  static constexpr int WORLDS = 2;
  static constexpr int ACHIEVEMENTS = 3;
  static constexpr int QUALITY = 4;
  static constexpr int ABOUT = 5;
  static constexpr int LEADERBOARD = 6;
  static constexpr int DIALOG = 7;
  static constexpr int GAMEOVER = 8;
  static constexpr int PLUS = 9;
};

// Index into the audio component's sound list. HOME shares NEW_AREA's sound, so
// going home plays the new-area sound; there is no sound 9.
struct SoundIds {
  static constexpr int ENEMY_HIT = 0;
  static constexpr int COLL1 = 1;
  static constexpr int COLL23 = 2;
  static constexpr int COLL4 = 3;
  static constexpr int COLL5 = 4;
  static constexpr int GAME_OVER = 5;
  static constexpr int ALERT = 6;
  static constexpr int NEW_AREA = 7;
  static constexpr int NEW_BEST = 8;
  static constexpr int HOME = 7;
};

// The physics layer of towers and the other obstacles: an actor's probe that hits it
// closes the way of travel. The scene's other layers only need to differ from it.
struct Layers {
  static constexpr int OBSTACLE = 11;
};

// Steering commands carried by TouchRegistered.
struct TouchDirections {
  static constexpr int UP = 101;
  static constexpr int DOWN = 102;
  static constexpr int RIGHT = 103;
  static constexpr int LEFT = 104;
  static constexpr int TAP = 105;
};

// A GoToHome carrying IGNORE_UI is ignored by the screen stack and handled by
// everyone else.
struct KeyIgnoreModules {
  static constexpr int IGNORE_UI = 101;
};

// What the dialog screen is asked to do (DialogData::typeOfAction).
struct TypeOfActionsForDialogUI {
  static constexpr int EXIT = 0;  // nothing asks for it and the dialog does nothing with it
  static constexpr int LEADERBOARD_LOADING = 1;
  static constexpr int SCREEN_SHOT_SHARE = 2;
};

// Main camera fields of view, in degrees, that the screens tween to.
struct MyUnits {
  static constexpr int CameraNormalFoV = 85;
  static constexpr int CameraZoomOutFoV = 65;
};

// Engine tags of the five collectable kinds.
struct ObjectTags {
  static constexpr std::string_view normalCarrot = "Collectable1";
  static constexpr std::string_view specialCarrot1 = "Collectable2";
  static constexpr std::string_view specialCarrot2 = "Collectable3";
  static constexpr std::string_view specialCarrot3 = "Collectable4";
  static constexpr std::string_view specialCarrot4 = "Collectable5";
};

// The game's title, and the keys of the player's stored settings.
struct Keys {
  static constexpr std::string_view GAME_NAME = "Fernhollow";  // display text, not stored
  // int: index of the chosen resolution; -1 when absent.
  static constexpr std::string_view KEY_RESOLUTION = "Quality";
  // int: the worlds screen's hint counter (at most 2); 0 when absent.
  static constexpr std::string_view SHOW_WORLD_SCREEN_CONTROLS = "ShowWorldControlInstruction";
  // int: the same counter for the leaderboard screen's page turns.
  static constexpr std::string_view SHOW_LEADERBOARD_SCREEN_CONTROLS = "ShowLeaderboardControlInstruction";
  // int: 1 = sounds muted, 0 = on.
  static constexpr std::string_view MUTE = "Mute";
  // string: the remote-configuration version the player has seen; empty after the cache is erased.
  static constexpr std::string_view LAST_SEEN_CONFIG_VERSION = "LastSeenConfigVersion";
};

struct APP_VERSION_DETAILS {
  // Compared with the versions that the remote configuration announces.
  static constexpr int APP_VERSION_CODE = 5;
  // The built-in address of the privacy-policy page; the about screen reads the
  // configured one from data/ and falls back on this.
  static constexpr std::string_view DEFAULT_PRIVACY_POLICY_URL = "https://fernhollow.example/privacy";
};

}  // namespace game::Constants
