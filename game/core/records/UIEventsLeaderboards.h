#pragma once
// UI-bus records of sign-in and the leaderboards. Each record is built by its producer for one firing and
// carries plain data; fields a producer does not set keep the defaults below. Fields(self, visitor) lists
// the fields in order, for the trace and for scripts.

#include <cstdint>
#include <string_view>

#include "game/core/bus/EventInfo.h"

namespace game {

// Order to sign in to the games service.
class DoAuthentication final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "DoAuthentication";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// Sign-in finished.
class UserAuthenticated final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "UserAuthenticated";

  bool isSuccess = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isSuccess", self.isSuccess);
  }
};

// Order to upload the best score and area.
class ScoreUploadClicked final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ScoreUploadClicked";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The upload finished. isSuccess: the service took both reports. Otherwise the two flags
// say which of them it did take, if either (a half failure), updateNeeded that a report
// was refused because the service cannot check this build's runs, and replayMissing that
// one was refused for want of the replay of the run that set it.
class LeaderboardUploadSuccess final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "LeaderboardUploadSuccess";

  bool isSuccess = false;
  bool scoreAccepted = false;
  bool areaAccepted = false;
  bool updateNeeded = false;
  bool replayMissing = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isSuccess", self.isSuccess);
    visit("scoreAccepted", self.scoreAccepted);
    visit("areaAccepted", self.areaAccepted);
    visit("updateNeeded", self.updateNeeded);
    visit("replayMissing", self.replayMissing);
  }
};

// The dialog passes the upload's result on, with the same meaning of the fields.
class LeaderboardUploadResult final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "LeaderboardUploadResult";

  bool isSuccess = false;
  bool scoreAccepted = false;
  bool areaAccepted = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isSuccess", self.isSuccess);
    visit("scoreAccepted", self.scoreAccepted);
    visit("areaAccepted", self.areaAccepted);
  }
};

// Order to download the top players.
class LoadTopScores final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "LoadTopScores";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// A screen asked for the top players and there are none to show: the board is empty, or
// (loadFailed) it could not be loaded. LeaderboardDataLoded does not follow.
class TopScoresUnavailable final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "TopScoresUnavailable";

  bool loadFailed = false;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("loadFailed", self.loadFailed);
  }
};

// The player's rank is known.
class UpdateRank final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "UpdateRank";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The top players' names are loaded.
class LeaderboardDataLoded final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "LeaderboardDataLoded";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The player's score and area as the games service holds them.
class SyncScore final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "SyncScore";

  std::int64_t score = 0;
  std::int64_t level = 0;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("score", self.score);
    visit("level", self.level);
  }
};

// Server values have been merged into the shared UI state.
class UpdateScoreAndLevelDataComingFromServer final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "UpdateScoreAndLevelDataComingFromServer";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

}  // namespace game
