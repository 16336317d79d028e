#pragma once
// UI-bus records of the run as the screens see it. Each record is built by its producer for one firing
// and carries plain data; fields a producer does not set keep the defaults below. Fields(self, visitor)
// lists the fields in order, for the trace and for scripts.

#include <string>
#include <string_view>

#include "game/core/bus/EventInfo.h"

namespace game {

// The home screen showed for the first time.
class GameOpened final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "GameOpened";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Order to start a new run or continue the saved one.
class StartGameOrLoadGame final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "StartGameOrLoadGame";

  bool isLoadGame = false;  // continue the saved game
  bool isGameOver = false;  // the new run follows a game over

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isLoadGame", self.isLoadGame);
    visit("isGameOver", self.isGameOver);
  }
};

// The game-over screen asked for a new game.
class StartNewGame final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "StartNewGame";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The run ended with health 0.
class GameOverUI final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "GameOverUI";

  int score = 0;      // final total score
  int highScore = 0;  // best score after this run
  int highLevel = 0;  // best area after this run
  bool isNewBest = false;
  bool isNewBestArea = false;
  bool isNewWorldUnlocked = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("score", self.score);
    visit("highScore", self.highScore);
    visit("highLevel", self.highLevel);
    visit("isNewBest", self.isNewBest);
    visit("isNewBestArea", self.isNewBestArea);
    visit("isNewWorldUnlocked", self.isNewWorldUnlocked);
  }
};

// The game-over screen was deactivated.
class GameOverUIClosed final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "GameOverUIClosed";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Best score and area from disk, before a world build.
class UpdateBestScoreAndLevel final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "UpdateBestScoreAndLevel";

  int bestScore = 0;
  int bestLevel = 0;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("bestScore", self.bestScore);
    visit("bestLevel", self.bestLevel);
  }
};

// Whether a saved unfinished game exists.
class UpdatePlayLaterStatus final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "UpdatePlayLaterStatus";

  bool isDataAvailable = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isDataAvailable", self.isDataAvailable);
  }
};

// Text for the area-name label.
class ShowLevelName final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ShowLevelName";

  int level = 0;  // area number
  std::string title;
  bool isLevelName = true;  // true: "Area " and level; false: title

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("level", self.level);
    visit("title", self.title);
    visit("isLevelName", self.isLevelName);
  }
};

// The game-over screen shows a new best.
class NewAchievement final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "NewAchievement";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Order to build a world for preview.
class ShowPreviewWorld final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ShowPreviewWorld";

  std::string worldID;
  int previewGridX = 0;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("worldID", self.worldID);
    visit("previewGridX", self.previewGridX);
  }
};

// A world was built.
class PostProcessingEffectChange final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "PostProcessingEffectChange";

  int worldIndex = 0;  // index in the world catalogue; 0 if not found

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("worldIndex", self.worldIndex);
  }
};

}  // namespace game
