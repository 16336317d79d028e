#pragma once
// Game-bus records of score and health. Each record is built by its producer for one firing and carries
// plain data; fields a producer does not set keep the defaults below. Fields(self, visitor) lists the
// fields in order, for the trace and for scripts.

#include <string_view>

#include "engine/runtime/Math.h"
#include "game/core/bus/EventInfo.h"

namespace game {

// The score changed after a collect; timed spawners schedule on normalScore (0 when the collect completed
// the area).
class UpdateScore final : public EventInfo {
 public:
  static constexpr std::string_view Name = "UpdateScore";

  int score = 0;  // total, normal plus bonus
  int normalScore = 0;
  int bonusScore = 0;
  float fillAmount = -1;  // area progress; -1 leaves the area bar unchanged

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("score", self.score);
    visit("normalScore", self.normalScore);
    visit("bonusScore", self.bonusScore);
    visit("fillAmount", self.fillAmount);
  }
};

// The score widgets are refreshed or a combo is paid out.
class UpdateScoreUI final : public EventInfo {
 public:
  static constexpr std::string_view Name = "UpdateScoreUI";

  int score = 0;  // total, normal plus bonus
  int normalScore = 0;
  int bonusScore = 0;
  float fillAmount = -1;  // area progress; -1 leaves the area bar unchanged

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("score", self.score);
    visit("normalScore", self.normalScore);
    visit("bonusScore", self.bonusScore);
    visit("fillAmount", self.fillAmount);
  }
};

// A combo or bonus number to show.
class SetComboScoreToUI final : public EventInfo {
 public:
  static constexpr std::string_view Name = "SetComboScoreToUI";

  int comboScore = 0;  // the number shown
  int type = 0;        // 0 = running combo; 2, 3, 5 = kind of timed collectable
  engine::Vec3 pos;    // where it is shown

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("comboScore", self.comboScore);
    visit("type", self.type);
    visit("pos", self.pos);
  }
};

// The health changed.
class UpdateHealth final : public EventInfo {
 public:
  static constexpr std::string_view Name = "UpdateHealth";

  int health = 0;
  float fillAmount = -1;  // health / maximum rounded to 2 decimals; 0 at game over

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("health", self.health);
    visit("fillAmount", self.fillAmount);
  }
};

// Order to save the unfinished run.
class SaveCurrentProgress final : public EventInfo {
 public:
  static constexpr std::string_view Name = "SaveCurrentProgress";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

}  // namespace game
