#pragma once
// The about screen (screen ABOUT): a heading, the developer's quote, two links to the
// developer's pages and one to the privacy policy, over the podium scene, which it asks
// for (BuildStaticWorld) while it is open; the backdrop's enemies stand still meanwhile.
// The quote and the two developer links (and whether each shows) come from the remote
// configuration, chosen once per run at the first visit; the privacy policy is the
// game's own page.

#include <string>

#include "engine/runtime/Component.h"
#include "engine/tween/TweenSequence.h"
#include "game/ui/ScreenKeys.h"

namespace engine {
class GameObject;
class Label;
class Transform;
class Tweens;
}  // namespace engine

namespace game {

class UIEventManager;

class AboutScreenSript final : public engine::Component {
 public:
  // Escape: back home.
  static constexpr ScreenKeys kKeys{.back = {"BtnBackClicked"}};

  int screenID = 5;  // Constants::ScreenIDs::ABOUT
  // Editor-set (data/ui/about.toml).
  engine::Transform* txtHeading = nullptr;
  engine::Transform* txtSubHeading = nullptr;
  engine::Label* txtQuote = nullptr;
  engine::GameObject* btnTwt = nullptr;  // developer link 1, the social-network profile
  engine::GameObject* BtnYt = nullptr;   // developer link 2, the video channel
  engine::GameObject* txtPrivacyPolicy = nullptr;
  engine::GameObject* btnHome = nullptr;
  // Set by the scene: the address of the privacy-policy page the game ships.
  std::string privacyPolicyUrl;
  // Editor-set: the most characters of the remote quote shown.
  int maxQuoteLength = 400;

  // Finds the parts above under root and binds the four buttons.
  void BindLayout(engine::GameObject& root);

  // Every visit: the podium goes up, enemies stop, the entry plays, the visit is reported.
  void OnEnable() override;

  void btnLink1Clicked();
  void btnLink2Clicked();
  void BtnPrivacyClicked();
  void BtnBackClicked();

 private:
  void ApplyConfigurationOnce();
  void EntryAnimation();
  void Open(const std::string& url);

  UIEventManager* uiEventManager = nullptr;
  engine::Tweens* tweens = nullptr;
  bool isConfigured = false;
  engine::TweenSequence entry;
};

}  // namespace game
