#pragma once
// Game-bus records of the climate effects. Each record is built by its producer for one firing and
// carries plain data; fields a producer does not set keep the defaults below. Fields(self, visitor) lists
// the fields in order, for the trace and for scripts.

#include <string_view>

#include "game/core/bus/EventInfo.h"

namespace game {

// Starts or stops the rain effect.
class ShowRainParticle final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ShowRainParticle";

  bool isShow = false;  // start or stop

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isShow", self.isShow);
  }
};

// Starts or stops the snow effect.
class ShowWinterParticle final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ShowWinterParticle";

  bool isShow = false;  // start or stop

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isShow", self.isShow);
  }
};

// Starts or stops the fog effect.
class ShowFogParticle final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ShowFogParticle";

  bool isShow = false;  // start or stop

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isShow", self.isShow);
  }
};

// Starts or stops the sandstorm effect.
class ShowSandStormParticle final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ShowSandStormParticle";

  bool isShow = false;  // start or stop

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isShow", self.isShow);
  }
};

// Starts or stops the falling leaves effect.
class ShowGlowParticle final : public EventInfo {
 public:
  static constexpr std::string_view Name = "ShowGlowParticle";

  bool isShow = false;  // start or stop

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("isShow", self.isShow);
  }
};

}  // namespace game
