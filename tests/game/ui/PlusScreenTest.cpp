// The Plus screen on its real layout: what fills the three slots, the buttons and their
// reports, the forced update's missing way back, the viewed-content report.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/RecordingAnalytics.h"
#include "DrawnRect.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiButtons.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTextLayout.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"
#include "game/services/MyFireBaseLogger.h"
#include "game/services/ShareSheet.h"
#include "game/ui/PlusScreenScript.h"

namespace {

using C = game::ConfigStates;
using Plus = game::PlusScreenScript;
using Event = test_support::RecordingAnalytics::Event;
using test_support::RecordingAnalytics;

// A share sheet that keeps each shared text as "subject|text" and answers according to works, so
// tests can check what was shared without touching a clipboard. File sharing only returns an empty
// outcome.
class RecordingShare final : public game::ShareSheet {
 public:
  game::ShareOutcome ShareFile(const std::filesystem::path&, std::string_view, std::string_view) override {
    return {};
  }
  game::ShareOutcome ShareText(std::string_view subject, std::string_view text) override {
    shared.emplace_back(std::string(subject) + "|" + std::string(text));
    return works ? game::ShareOutcome{.shared = true, .said = "Link copied"}
                 : game::ShareOutcome{.shared = false, .said = "No clipboard"};
  }
  bool works = true;
  std::vector<std::string> shared;
};

// The Plus screen on its own scene with recording services around it. The notices come from static
// ConfigStates fields, so a test first makes this scene, which applies the built-in defaults, then
// sets the fields it needs, and only then calls Open. Setting them before construction would let
// the defaults overwrite them.
class PlusScene {
 public:
  PlusScene() {
    C::ApplyBuiltInDefaults();
    // The logger keeps a static pointer to this member, so the destructor has to clear it before
    // the recorder goes away.
    game::Constants::MyFireBaseLogger::SetClient(&analytics);
    scene.Attach(tweens);
    scene.Provide(settings);
    scene.Provide(opener);
    uiBus = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    uiBus->RegisterListener<game::ShowNewScreen>(
        this, nullptr, [this](const game::ShowNewScreen& r) { screens.push_back(r.newScreenID); });
    // Green and red messages share one list, the red ones marked with a prefix, so a test can
    // check colour, text and order in a single comparison.
    uiBus->RegisterListener<game::ShowGameGreenMessage>(
        this, nullptr,
        [this](const game::ShowGameGreenMessage& r) { banners.push_back(r.messageToDisplay); });
    uiBus->RegisterListener<game::ShowGameMessage>(this, nullptr, [this](const game::ShowGameMessage& r) {
      banners.push_back("red: " + r.messageToDisplay);
    });
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // Created inactive, which leaves time to bind the layout and set the data; the screen begins
    // its work when Open activates it.
    root = &scene.CreateObject("PlusScreen", &canvas, false);
    const engine::LayoutResult layout = engine::LoadLayout(scene, FH_SOURCE_DIR "/data/ui/plus.toml", root);
    EXPECT_NE(layout.root, nullptr) << layout.error;
    plus = &root->AddComponent<Plus>();
    plus->shareSheet = &share;
    // Fixed device values make the details line the same on whatever machine runs the tests.
    plus->deviceModel = "Model";
    plus->processorType = "CPU";
    plus->systemMemorySize = 2048;
    plus->operatingSystem = "OS";
    // A layout that failed to load has already been reported by the expectation above; skipping
    // the bind avoids dereferencing a null root.
    if (layout.root) plus->BindLayout(*layout.root);
  }
  // The body runs before the members are destroyed, so the logger lets go of the recorder while it
  // still exists. Resetting the static configuration keeps one test's notices out of the next.
  ~PlusScene() {
    game::Constants::MyFireBaseLogger::SetClient(nullptr);
    C::ResetToInitialValues();
  }

  void Open() { root->SetActive(true); }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a division that lands just under a whole
    // number loses no frame: 2.5 s gives 125 frames of 0.02 s.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene.RunFrame(0.02f);
  }
  [[nodiscard]] bool Shown(engine::GameObject* object) const { return object && object->ActiveInHierarchy(); }
  // Goes through the search for a clickable button, so false can mean that no such button can be
  // pressed now as well as that the click was not taken.
  bool Press(const std::string& handler) {
    engine::Button* button = engine::FindClickableButton(scene, handler);
    return button && button->Click();
  }

  engine::Scene scene;
  engine::Tweens tweens;
  engine::Settings settings;
  std::vector<std::string> opened;
  // The comma expression stores the address and then yields true, so every link that reaches the
  // system counts as opened.
  engine::UrlOpener opener{[this](const std::string& url) { return opened.push_back(url), true; }, {}};
  RecordingAnalytics analytics;
  RecordingShare share;
  game::UIEventManager* uiBus = nullptr;
  engine::GameObject* root = nullptr;
  Plus* plus = nullptr;
  std::vector<int> screens;
  std::vector<std::string> banners;
};

// Sets the availability flag along with the text and link, as the flag is what makes the notice
// count.
void Announce(const std::string& text, const std::string& link) {
  C::isAnnouncementDataAvailable = true;
  C::announcementContent = text;
  C::announcementDataExtra = link;
}

TEST(PlusScreen, FillOrderAndSlotRules) {
  struct Case {
    const char* what;
    bool update, forced, announcement, promotion, other, rating;
    std::vector<int> types;  // of the slots the fill placed, in slot order
    // Counts the notices that apply, not the slots used: four notices give 4 although the rating
    // finds no slot, while an announcement with a promotion gives 1 because the promotion is
    // dropped.
    int occupancy;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false, false, false, {}, 0},
      {"announcement wins over promotion", false, false, true, true, false, false, {Plus::kAnnouncement}, 1},
      {"promotion alone", false, false, false, true, false, false, {Plus::kPromotion}, 1},
      {"four notices, three slots",
       true,
       false,
       true,
       false,
       true,
       true,
       {Plus::kNewVersion, Plus::kAnnouncement, Plus::kOther},
       4},
      {"forced update first",
       false,
       true,
       false,
       false,
       true,
       true,
       {Plus::kForcedUpdate, Plus::kOther, Plus::kRating},
       3},
      {"other then rating", false, false, false, false, true, true, {Plus::kOther, Plus::kRating}, 2},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case; its destructor resets the static configuration, so no notice
    // carries over.
    PlusScene s;
    // Code 6 is above the game's own 5 and so stands for an available update; 0 stands for none.
    C::appNewVersionCode = c.update ? 6 : 0;
    C::forceUpdateAppVersionCode = c.forced ? 6 : 0;
    C::isAnnouncementDataAvailable = c.announcement;
    C::isPromotionDataAvailable = c.promotion;
    C::isOtherDataAvailable = c.other;
    C::isRatingRequestAvailable = c.rating;
    s.Open();
    EXPECT_EQ(s.plus->SlotOccupancy(), c.occupancy) << c.what;
    for (int n = 0; n < 3; ++n) {
      // Notices fill the slots from the first one on without gaps, so the slots past the expected
      // list must be hidden.
      const bool placed = n < static_cast<int>(c.types.size());
      EXPECT_EQ(s.Shown(s.plus->slot[n]), placed) << c.what << " slot " << n + 1;
      if (placed) {
        EXPECT_EQ(s.plus->SlotType(n), c.types[n]) << c.what << " slot " << n + 1;
      }
    }
    EXPECT_EQ(s.Shown(s.plus->txtNothing), c.types.empty()) << c.what;
    EXPECT_EQ(s.Shown(s.plus->btnBackObj), !c.forced) << c.what;
    EXPECT_EQ(s.Shown(s.plus->btnQuitObj), c.forced) << c.what;
  }
}

TEST(PlusScreen, ForcedUpdateLeavesNoWayBackButTheWayOut) {
  PlusScene s;
  C::forceUpdateAppVersionCode = 6;  // the app is version 5
  C::forceUpdateContent = "Please update";
  s.Open();
  // Lets the entry finish, so a press that fails does so because of the button's state and not
  // because the screen is still arriving.
  s.Run(3);
  EXPECT_FALSE(s.Press("BtnBackClicked"));
  EXPECT_TRUE(s.screens.empty());
  EXPECT_EQ(s.plus->txtLink1Slot[0]->text, "Update");
  EXPECT_TRUE(s.Shown(s.plus->btnLink1Slot[0])) << "shown even without a link";
  EXPECT_FALSE(s.Shown(s.plus->btnLink2Slot[0]));
  // The click itself is accepted, which is why Press returns true; the missing link shows only in
  // the red message and in the empty list of opened addresses.
  EXPECT_TRUE(s.Press("Slot1Link1Clicked"));
  EXPECT_TRUE(s.opened.empty()) << "no link: nothing opens";
  EXPECT_EQ(s.banners, std::vector<std::string>{"red: The update link could not be opened"});
  // The page-view report is due at about 3 s, right where the clock stands, so both its presence
  // and its absence are accepted; the last event may not be the failed link.
  EXPECT_TRUE(s.analytics.events.empty() || std::get<1>(s.analytics.events.back()) == "plus_page_clicked");
  EXPECT_TRUE(s.Press("BtnQuitClicked"));
  EXPECT_EQ(s.screens, std::vector<int>{-1}) << "the order that ends the game";
}

// A link the opener refuses (not https) or the system cannot open is said on screen.
TEST(PlusScreen, ALinkThatCannotBeOpenedIsSaid) {
  struct Case {
    const char* what;
    bool forced;
    const char* link;
    bool systemOpens;
    const char* said;  // null: nothing
  };
  const Case cases[] = {
      {"forced, http", true, "http://store.example/app", true, "red: The update link could not be opened"},
      {"forced, refused by the system", true, "https://store.example/app", false,
       "red: The update link could not be opened"},
      {"forced, opened", true, "https://store.example/app", true, nullptr},
      {"announcement, custom scheme", false, "market://details", true, "red: The link could not be opened"},
  };
  for (const Case& c : cases) {
    // Declared before the scene so that it is destroyed after it, since the scene is handed this
    // object.
    engine::UrlOpener opener([&c](const std::string&) { return c.systemOpens; }, {});
    PlusScene s;
    // Takes the place of the fixture's recording opener, which accepts every link, so the case
    // decides what the system answers.
    s.scene.Provide(opener);
    if (c.forced) {
      C::forceUpdateAppVersionCode = 6;
      C::forceUpdateDataExtra = c.link;
    } else {
      Announce("News", c.link);
    }
    s.Open();
    s.Run(2);
    // The press succeeds in every case; only the banner tells an opened link from a refused one.
    // In the http case the system would have agreed, so the refusal comes from the opener itself.
    EXPECT_TRUE(s.Press("Slot1Link1Clicked")) << c.what;
    EXPECT_EQ(s.banners, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{}) << c.what;
  }
}

TEST(PlusScreen, DescriptionsBreakLinesAndAreBounded) {
  PlusScene s;
  // Set before Open, because the descriptions are written while the slots are being filled.
  s.plus->maxDescriptionLength = 12;
  // In the string this is a backslash followed by the letter n, two characters, which the screen
  // has to turn into a real line break.
  Announce("Big\\nnews", "https://news.example");
  C::isOtherDataAvailable = true;
  C::otherContent = "A very long notice indeed";
  s.Open();
  EXPECT_EQ(s.plus->txtDescriptionSlot[0]->text, "Big\nnews");
  // With a limit of 12 the text keeps "A very long", 11 characters, and the ellipsis makes the
  // twelfth; the escapes are that single character's three UTF-8 bytes.
  EXPECT_EQ(s.plus->txtDescriptionSlot[1]->text, "A very long\xE2\x80\xA6");
  EXPECT_FALSE(s.Shown(&s.plus->txtDescriptionSlot[2]->GetGameObject()));
}

TEST(PlusScreen, ButtonsOpenShareAndReport) {
  PlusScene s;
  Announce("News", "https://news.example");
  C::isOtherDataAvailable = true;
  C::otherContent = "Other";
  C::otherDataExtra = "https://other.example";
  C::isRatingRequestAvailable = true;
  C::ratingContent = "Rate us";  // no link: its buttons stay hidden
  s.Open();
  // Two seconds is past the 1.8 s entry but short of the 3 s after which the page-view report
  // would join the events compared at the end.
  s.Run(2);
  EXPECT_FALSE(s.Shown(s.plus->btnLink2Slot[1])) << "the other notice has no share button";
  // The rating sits in the third slot and has no link, so neither of its buttons appears, unlike a
  // forced update, whose button shows regardless.
  EXPECT_FALSE(s.Shown(s.plus->btnLink1Slot[2]));
  EXPECT_FALSE(s.Shown(s.plus->btnLink2Slot[2]));
  EXPECT_TRUE(s.Press("Slot1Link1Clicked"));
  EXPECT_TRUE(s.Press("Slot1Link2Clicked"));
  EXPECT_TRUE(s.Press("Slot2Link1Clicked"));
  // Three presses but two opened links: the second button of the announcement shares its link
  // instead of opening it.
  EXPECT_EQ(s.opened, (std::vector<std::string>{"https://news.example", "https://other.example"}));
  EXPECT_EQ(s.share.shared, std::vector<std::string>{"Share link :|https://news.example"});
  EXPECT_EQ(s.banners, std::vector<std::string>{"Link copied"});
  const std::string value = "Version code: 5";
  // The event names the notice and the button, op1 for opening and op2 for sharing, while the
  // value carries the game's version code.
  EXPECT_EQ(s.analytics.events, (std::vector<Event>{{"plus", "announcement_op1_clicked", value},
                                                    {"plus", "announcement_op2_clicked", value},
                                                    {"plus", "others_op1_clicked", value}}));
}

TEST(PlusScreen, WithoutAShareSheetTheRedBannerSaysSo) {
  PlusScene s;
  // The share button must still be there and take the click without a sheet; the outcome is a
  // message, not silence.
  s.plus->shareSheet = nullptr;
  Announce("News", "https://news.example");
  s.Open();
  s.Run(2);
  EXPECT_TRUE(s.Press("Slot1Link2Clicked"));
  EXPECT_EQ(s.banners, std::vector<std::string>{"red: Sharing is not available here"});
}

TEST(PlusScreen, ViewedContentIsNewOnceAndReportedEvenAfterLeaving) {
  PlusScene s;
  C::configVersion = "Spring";
  s.Open();
  s.Run(1);
  s.root->SetActive(false);  // left within the 3 s
  // The clock reaches 3.5 s after the first opening while the screen is hidden, so the first
  // report has to fire without it being active.
  s.Run(2.5);
  s.Open();
  s.Run(3.5);
  // The first report finds no stored version equal to "Spring" and says new; the version is then
  // remembered, so the second visit says old.
  EXPECT_EQ(s.analytics.events, (std::vector<Event>{{"plus", "plus_page_clicked", "new_data"},
                                                    {"plus", "plus_page_clicked", "old_data"}}));
  EXPECT_EQ(s.settings.GetString("LastSeenConfigVersion", ""), "Spring");
}

TEST(PlusScreen, DetailsAndFrameRatePanel) {
  PlusScene s;
  C::lastFetch = 1234;
  game::UiUpdatedStaticValues::bestScore = 340;
  game::UiUpdatedStaticValues::rank = 7;
  game::UiUpdatedStaticValues::currentGameResolution = "756 * 1638";
  s.Open();
  // The line joins the default configuration version, the fetch time, the four device values set
  // by the fixture, and the score and rank: 340 and 7 become Sc340R7.
  EXPECT_EQ(s.plus->txtConfigDetails->text, "Config Default0.1 <1234> HW Model|CPU|M2048|OS <Sc340R7>");
  EXPECT_FALSE(s.Shown(&s.plus->objFps->GetGameObject()));
  s.Run(2.5);  // the entry takes 1.8 s, then the panels rise
  EXPECT_TRUE(s.Shown(&s.plus->objFps->GetGameObject()));
  s.Run(2);
  EXPECT_FLOAT_EQ(s.plus->objDevStat->anchoredPosition.y, 155);
  // Run steps 0.02 s a frame, hence 20 ms and 50 fps; another step in the fixture would change
  // this text.
  EXPECT_EQ(s.plus->txtFps->text,
            "FPS  : <b> 20.0 ms (50 fps)</b>\nAA   : <b> 4x MSAA</b>\nRes  : <b>756 * 1638</b>");
  // The fixture's destructor resets ConfigStates but not these static values, so the test clears
  // the score, rank and resolution it set.
  game::UiUpdatedStaticValues::ResetToInitialValues();
}

// Three notices and both panels on the game's canvas at the shapes of a small and a tall
// phone and a desktop window: every part lies whole on the screen, none covers another,
// and the panels hold their longest texts.
TEST(PlusScreen, EveryPartFitsTheScreenAndThePanelsHoldTheirTextsAtEveryShape) {
  engine::UiFonts fonts;
  ASSERT_TRUE(fonts.HasFace(engine::FontFace::SansMono));
  struct Shape {
    int width, height;
  };
  // Filled by the unforced pass and read by the forced one, so the outer loop must take false
  // first; the other way round, the lookup would hand back an empty rectangle.
  std::map<int, engine::UiRect> backAt;  // by screen width: where Back is drawn
  for (const bool forced : {false, true})
    for (const Shape shape : {Shape{540, 960}, Shape{1080, 2340}, Shape{1280, 720}}) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                   (forced ? " forced" : ""));
      PlusScene s;
      C::appNewVersionCode = 6;                      // the game is 5
      // Both update codes are now 6, and there is still a notice for every one of the three slots,
      // which the loop over the parts requires.
      if (forced) C::forceUpdateAppVersionCode = 6;  // Quit in Back's place
      C::newVersionContent = "Version 6 is out: new worlds\\nand a faster start";
      Announce("Big news from the server:\\nthe spring festival starts this weekend", "https://news.example");
      C::isOtherDataAvailable = true;
      C::otherContent = "Join the community and tell us what you think";
      C::otherDataExtra = "https://forum.example";
      engine::Canvas* canvas = engine::FindCanvas(*s.root);
      canvas->fitWholeReference = true;  // as the game's canvas
      canvas->SetScreenSize(shape.width, shape.height);
      s.Open();
      s.Run(5);  // the entry, then the panels' rise
      std::vector<std::pair<const char*, engine::UiRect>> parts;
      // The way-out button has to stay last in this list, because it is picked out afterwards with
      // parts.back().
      for (const char* name : {"slot1", "slot2", "slot3", "txtConfigDetails", "objFps", "objDevStat",
                               forced ? "btnQuitObj" : "btnBackObj"}) {
        const engine::GameObject* object = s.root->FindChild(name);
        // Stops the test here, since the next line dereferences the object.
        ASSERT_TRUE(object && object->ActiveInHierarchy()) << name;
        parts.emplace_back(name, test_support::DrawnRect(*object));
      }
      // A forced update's Quit stands where Back would.
      const engine::UiRect way = parts.back().second;
      if (!forced) backAt[shape.width] = way;
      if (forced) {
        EXPECT_FLOAT_EQ(way.x, backAt[shape.width].x);
        EXPECT_FLOAT_EQ(way.y, backAt[shape.width].y);
      }
      for (std::size_t k = 0; k < parts.size(); ++k) {
        const auto& [name, r] = parts[k];
        EXPECT_GT(r.width, 0) << name;
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.width, static_cast<float>(shape.width)) << name;
        EXPECT_LE(r.y + r.height, static_cast<float>(shape.height)) << name;
        // Looks only at parts before the current one, so each pair is compared once and no part
        // with itself.
        for (std::size_t j = 0; j < k; ++j)
          EXPECT_FALSE(test_support::Overlap(r, parts[j].second)) << name << " and " << parts[j].first;
      }
      // The frame-rate panel's longest lines, and the build panel's, inside the panels
      // (texts and panels are in the same units: the texts are the panels' children).
      engine::Label fps = *s.plus->txtFps;
      fps.text = "FPS  : <b> 100.0 ms (10 fps)</b>\nAA   : <b> 4x MSAA</b>\nRes  : <b>1440 * 3200</b>";
      for (const auto& [label, panel] :
           {std::pair{&fps, s.plus->objFps}, std::pair{s.plus->txtDevStat, s.plus->objDevStat}}) {
        // Measures the text with its markup and line breaks as a label would show it, giving the
        // widest line and the total height to hold against the panel's size.
        const engine::Vec2 text = engine::MeasureText(fonts, *label);
        const engine::Vec2 room = panel->Size();
        EXPECT_LE(text.x, room.x) << label->text;
        EXPECT_LE(text.y, room.y) << label->text;
      }
    }
}

}  // namespace
