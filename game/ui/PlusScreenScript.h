#pragma once
// The Plus screen (screen PLUS): the game's notice board, filled from the remote
// configuration at every visit. Three slots, each a description and up to two buttons
// (open the slot's link; share it), hold in order an update request (optional, or
// forced: then there is no way back, only the way out of the game), an announcement
// or a promotion, an "other"
// notice and a rating request, as many as fit. Below them a line of configuration and
// device details, and after the entry a small frame-rate panel. Three seconds after
// opening it reports whether the configuration was new to the player and remembers it
// ("LastSeenConfigVersion"), which the home screen's plus button reads.

#include <array>
#include <optional>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class ShareSheet;
class UIEventManager;

class PlusScreenScript final : public engine::Component {
 public:
  // Escape: back home (a forced update hides the way back).
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}};

  // What a slot holds.
  enum SlotType : int {
    kNone = 0,
    kForcedUpdate = 1,
    kNewVersion = 2,
    kAnnouncement = 3,
    kPromotion = 4,
    kOther = 5,
    kRating = 6,
  };

  // Editor-set (data/ui/plus.toml).
  engine::GameObject* txtNothing = nullptr;
  engine::Label* txtConfigDetails = nullptr;
  engine::GameObject* btnBackObj = nullptr;
  // Shown in the back button's place while an update is forced: the player who cannot
  // go on must still be able to leave the game.
  engine::GameObject* btnQuitObj = nullptr;
  std::array<engine::GameObject*, 3> slot{};
  std::array<engine::Label*, 3> txtDescriptionSlot{};
  std::array<engine::Label*, 3> txtLink1Slot{};
  std::array<engine::GameObject*, 3> btnLink1Slot{};
  std::array<engine::Label*, 3> txtLink2Slot{};
  std::array<engine::GameObject*, 3> btnLink2Slot{};
  engine::RectTransform* objFps = nullptr;
  engine::Label* txtFps = nullptr;
  engine::RectTransform* objDevStat = nullptr;
  engine::Label* txtDevStat = nullptr;

  // Set by the scene: what the details line says of the machine, and how the player
  // shares (null: this build cannot share, and the red banner says so).
  std::string deviceModel;
  std::string processorType;
  int systemMemorySize = 0;  // MB
  std::string operatingSystem;
  ShareSheet* shareSheet = nullptr;
  // Editor-set: the most characters of a remote text a description shows.
  int maxDescriptionLength = 300;

  // Finds the parts above under root by name and binds the seven buttons.
  void BindLayout(engine::GameObject& root);

  // Every visit: fills the slots, starts the viewed-content report, plays the entry.
  void OnEnable() override;
  // The frame-rate text.
  void Update() override;

  void BtnBackClicked();
  // Ends the game (ShowNewScreen to -1).
  void BtnQuitClicked();
  // Slot n (0..2): the first button opens its link, the second shares it. A link that
  // cannot be opened (no https address, or the system refused it) is said in the red
  // banner, and so is an update button without a link.
  void SlotLink1Clicked(int n);
  void SlotLink2Clicked(int n);
  // The report of a press: name "plus", the key for the type and button.
  static void SendLogToFireBase(int type, bool isLink1);

  [[nodiscard]] int SlotOccupancy() const noexcept { return slotOccupancy; }
  [[nodiscard]] int SlotType(int n) const noexcept { return slotTypes[n]; }

 private:
  void LetsDoThing();
  void AnnouncementOrPromotion();
  void OtherData();
  void ShareAndRating();
  // Puts a notice in slot n; the buttons' visibility is the caller's.
  void Place(int n, int type, const std::string& content, const char* firstLabel, const std::string& link);
  void ShowButtons(int n, bool first, bool second);
  void BuildDetails();
  void EntryAnimation();
  void ShowFps();
  void ViewedContentReport();
  void Say(std::string message);

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  int screenID = 9;  // Constants::ScreenIDs::PLUS
  int slotOccupancy = 0;
  std::array<std::string, 3> links;  // empty: no link
  std::array<int, 3> slotTypes{};
  std::optional<std::string> systemInfo;  // built once per component
  float deltaTime = 0;
  long long shownTenthsOfMs = -1;  // what txtFps shows, so that it is rebuilt only on a change
  long long shownFps = -1;
  std::string shownRes;
  engine::TweenSequence entry;
  engine::TweenSequence panels;
};

}  // namespace game
