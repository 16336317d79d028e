#pragma once
// UI-bus records of the screen stack, alerts and screenshots. Each record is built by its producer for
// one firing and carries plain data; fields a producer does not set keep the defaults below. Fields(self,
// visitor) lists the fields in order, for the trace and for scripts.

#include <string>
#include <string_view>

#include "game/core/bus/EventInfo.h"
#include "game/core/records/DialogData.h"

namespace game {

// Order to show a screen; newScreenID -1 quits the app.
class ShowNewScreen final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ShowNewScreen";

  int newScreenID = 0;      // screen to show; -1 = quit
  int currentScreenID = 0;  // screen asking
  DialogData dData;         // for the dialog screen; empty otherwise

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("newScreenID", self.newScreenID);
    visit("currentScreenID", self.currentScreenID);
    visit("dData", self.dData);
  }
};

// Order to return to the previous screen.
class GoBack final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "GoBack";

  int currentScreenID = 0;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("currentScreenID", self.currentScreenID);
  }
};

// Going home; with the UI-ignore key the screen stack ignores it, everyone else still handles it.
class GoToHome final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "GoToHome";

  int comingFrom = 0;    // screen id
  int ignoreModule = 0;  // a Constants::KeyIgnoreModules value, or 0

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("comingFrom", self.comingFrom);
    visit("ignoreModule", self.ignoreModule);
  }
};

// The player left the worlds screen.
class BackFromPreview final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "BackFromPreview";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

// The dialog screen is about to show.
class PrepareDialogScreen final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "PrepareDialogScreen";

  DialogData dialogData;
  bool isFromGameOver = false;  // asked for by the game-over screen

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("dialogData", self.dialogData);
    visit("isFromGameOver", self.isFromGameOver);
  }
};

// A red alert with the alert sound.
class ShowGameMessage final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ShowGameMessage";

  std::string messageToDisplay;  // may hold rich-text tags such as <b>

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("messageToDisplay", self.messageToDisplay);
  }
};

// A green alert, silent.
class ShowGameGreenMessage final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ShowGameGreenMessage";

  std::string messageToDisplay;

  template <class Self, class Visitor>
  static void Fields(Self& self, Visitor&& visit) {
    visit("messageToDisplay", self.messageToDisplay);
  }
};

// A screenshot file has been written.
class ScreenShotCaptured final : public UIEventInfo {
 public:
  static constexpr std::string_view Name = "ScreenShotCaptured";

  template <class Self, class Visitor>
  static void Fields(Self&, Visitor&&) {}
};

}  // namespace game
