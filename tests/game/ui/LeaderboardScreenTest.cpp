/*
 * Drives the leaderboard screen through paging, late data, its entry animation and its drawn
 * layout. The score list, the failure flag and the player's rank are static values that tests set
 * before Open, because the screen builds its first page from them on opening. Later changes to the
 * list reach the screen only when a test fires LeaderboardDataLoded. What the screen sends out is
 * collected as strings in heard, which tests clear before the step they want to look at. Time
 * moves only through Run, so the paging lock, the camera shake and the entry are all checked by
 * adding up seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawnRect.h"
#include "ScreenScene.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTextLayout.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/ui/LeaderboardScreenScript.h"

namespace {

using Shared = game::UiUpdatedStaticValues;
using Screen = game::LeaderboardScreenScript;
using Directions = game::Constants::TouchDirections;
using Keys = game::Constants::Keys;

// The screen over a list of n players "p1".."pn" (scores 1000 down), with a camera to shake.
class LeaderboardScene : public test_support::ScreenScene<Screen> {
 public:
  // Appends to a static list, so the totals the tests expect hold only if that list is empty when
  // the scene is made.
  explicit LeaderboardScene(int players) : ScreenScene("leaderboard.toml") {
    for (int i = 1; i <= players; ++i)
      Shared::topPlayerScoreList.push_back({.playerName = "p" + std::to_string(i), .score = 1000 - i});
    // Flattens a podium request into one string, such as "Build up 21 3 p21,p22,p23,", so that
    // direction, first rank, count and names are compared together with their order among other
    // messages. The comma after the last name is part of the expected text.
    Listen<game::BuildStaticWorld>([](const game::BuildStaticWorld& r) {
      std::string names;
      for (const auto& n : r.nameList) names += n + ",";
      return "Build " + std::string(r.isBuild ? "up " : "down ") + std::to_string(r.rankStartFrom) + " " +
             std::to_string(r.objectsToSpawn) + " " + names;
    });
    scene.Provide(input);
    // Starts an input frame inside each scene frame, since the tests feed keys by hand and have no
    // window loop to do it.
    scene.AddPhaseHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
    camera = &scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
    screen->mainCamera = camera;
  }
  // A key pressed for a frame and let go.
  void Key(engine::Key key) {
    input.KeyDown(key);
    Run(0.02f);
    input.KeyUp(key);
    Run(0.02f);
  }
  [[nodiscard]] std::string Counter() const { return screen->txtCount->text; }
  // A request, then the paging lock's wait.
  void Page(int direction) {
    screen->ShowMore(direction);
    // Slightly more than the 1.5 s lock, so the next request is judged on its direction and page,
    // not turned down for coming too early.
    Run(1.55f);
  }

  engine::Input input;
  engine::Camera* camera = nullptr;
};

TEST(LeaderboardScreenScript, TwentyThreePlayersPageTenAtATimeWithThePodiumNamingEachPage) {
  LeaderboardScene s(23);
  s.Open();
  EXPECT_FALSE(Shared::isMovablePlatform) << "the world holds still behind the podium";
  EXPECT_EQ(s.Counter(), "< <b>1 - 10</b> of <b>23</b> >");
  EXPECT_EQ(s.heard, (std::vector<std::string>{"Build up 1 10 p1,p2,p3,p4,p5,p6,p7,p8,p9,p10,"}));
  EXPECT_FALSE(s.screen->IsCameraAnimationPlaying()) << "the first page does not shake";
  s.Run(3.1f);  // past the control hint
  // Drops the first page's build and the hint, so index 0 below is the build of page 2 and index 1
  // that of page 3.
  s.heard.clear();
  s.Page(Directions::UP);
  EXPECT_EQ(s.Counter(), "< <b>11 - 20</b> of <b>23</b> >");
  // LEFT pages forward just as UP does; RIGHT further down goes back just as DOWN does.
  s.Page(Directions::LEFT);
  EXPECT_EQ(s.Counter(), "< <b>21 - 23</b> of <b>23</b> >");
  EXPECT_EQ(s.heard[1], "Build up 21 3 p21,p22,p23,");
  s.Page(Directions::UP);  // no fourth page
  EXPECT_EQ(s.screen->CurrentPage(), 3);
  s.Page(Directions::DOWN);
  EXPECT_EQ(s.Counter(), "< <b>11 - 20</b> of <b>23</b> >");
  // Calls ShowMore directly because Page would run past the shake's time and the check for no
  // shake would prove nothing.
  s.screen->ShowMore(Directions::RIGHT);
  EXPECT_EQ(s.Counter(), "< <b>1 - 10</b> of <b>23</b> >");
  EXPECT_FALSE(s.screen->IsCameraAnimationPlaying()) << "back to the first page: no shake";
  // Lets the lock run out, so the DOWN that follows is refused for want of an earlier page and not
  // because of the lock.
  s.Run(1.55f);
  s.screen->ShowMore(Directions::DOWN);  // nothing before the first page
  EXPECT_EQ(s.screen->CurrentPage(), 1);
}

TEST(LeaderboardScreenScript, PagingLocksForASecondAndAHalfAndTurnsAfterTheFirstShakeTheCamera) {
  LeaderboardScene s(11);
  s.Open();
  s.Key(engine::Key::Up);
  EXPECT_EQ(s.screen->CurrentPage(), 2);
  EXPECT_EQ(s.Counter(), "< <b>11 - 11</b> of <b>11</b> >") << "the second page holds row 11 alone";
  EXPECT_TRUE(s.screen->IsCameraAnimationPlaying());
  s.heard.clear();
  s.screen->BtnBackClicked();
  EXPECT_TRUE(s.heard.empty()) << "home waits for the shake";
  // Falls inside the lock: the first key took 0.04 s, this one takes as much, and the 0.5 s after
  // it brings the time to about 0.58 s of 1.5 s.
  s.Key(engine::Key::Down);
  s.Run(0.5f);
  EXPECT_EQ(s.screen->CurrentPage(), 2) << "locked";
  // Takes the time since the page turn to about 1.68 s, beyond both the lock and the shake.
  s.Run(1.1f);
  EXPECT_FALSE(s.screen->IsCameraAnimationPlaying());
  s.Key(engine::Key::Down);
  EXPECT_EQ(s.screen->CurrentPage(), 1);
  s.heard.clear();
  s.screen->BtnBackClicked();
  EXPECT_TRUE(Shared::isMovablePlatform);
  // The podium is taken down, with zero ranks and no names, before the change of screen is
  // announced; comparing the whole vector fixes that order.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"Build down 0 0 ", "ShowNewScreen 6 -> 3"}));
}

TEST(LeaderboardScreenScript, RowsLineUpInFixedColumns) {
  const std::string forty(40, 'n');
  const std::string thirtyFive(35, 'm');
  // The name column is 35 characters wide: "Ann" gets 32 spaces, 40 letters are cut to 32 plus
  // three dots, and exactly 35 letters fit with neither padding nor a cut.
  EXPECT_EQ(Screen::TableLine(100, {.playerName = "Ann", .score = 1520}),
            "<b>#100    </b>         1520                 <b>Ann" + std::string(32, ' ') + "</b>\n");
  EXPECT_EQ(Screen::TableLine(1, {.playerName = forty, .score = 1234567}),
            "<b>#1      </b>         1234567               <b>" + std::string(32, 'n') + "...</b>\n");
  EXPECT_EQ(Screen::TableLine(2, {.playerName = thirtyFive, .score = 5}),
            "<b>#2      </b>         5                    <b>" + thirtyFive + "</b>\n");
  // Characters, not bytes: an accented name pads like any other.
  const std::string line = Screen::TableLine(3, {.playerName = "Zo\u00EB", .score = 7});
  // The name is three characters but four bytes in UTF-8; padding by bytes would add 31 spaces and
  // shift the column.
  EXPECT_NE(line.find("Zo\u00EB" + std::string(32, ' ') + "</b>"), std::string::npos);
}

TEST(LeaderboardScreenScript, AnEmptyListSaysSoAndRaisesNoPodium) {
  LeaderboardScene s(0);
  s.Open();
  EXPECT_EQ(s.heard, (std::vector<std::string>{"red: No scores found"}));
  EXPECT_TRUE(s.Shown("txtNoDataFound"));
  EXPECT_FALSE(s.Shown("txtCount"));
  EXPECT_FALSE(s.Shown("txtUserScores"));
  // Goes well past the 3.1 s by which the other tests expect the control hint to have been shown.
  s.Run(4);
  EXPECT_EQ(s.heard.size(), 1U) << "no hint either";
}

// The names (or the list) that arrive while the screen shows refresh it where the
// player is; only a change of names raises the podium again.
TEST(LeaderboardScreenScript, AListArrivingWhileShownKeepsThePageAndRefreshesTheNames) {
  LeaderboardScene s(23);
  s.Open();
  s.Run(3.1f);
  s.Page(Directions::UP);
  ASSERT_EQ(s.Counter(), "< <b>11 - 20</b> of <b>23</b> >");
  s.heard.clear();
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_EQ(s.screen->CurrentPage(), 2);
  EXPECT_TRUE(s.heard.empty()) << "the same names: the podium stays";
  // Index 11 is rank 12, the second row of the page on show, so the change alters both the table
  // and the names given to the podium.
  Shared::topPlayerScoreList[11].playerName = "Named 12";
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_EQ(s.screen->CurrentPage(), 2);
  EXPECT_EQ(s.Counter(), "< <b>11 - 20</b> of <b>23</b> >");
  EXPECT_NE(s.screen->txtUserScores->text.find("Named 12"), std::string::npos);
  EXPECT_EQ(s.heard,
            (std::vector<std::string>{"Build up 11 10 p11,Named 12,p13,p14,p15,p16,p17,p18,p19,p20,"}));
  // A list that has shrunk below the page on show: its last page.
  Shared::topPlayerScoreList.resize(8);
  // Eight players make a single page, so the screen on page 2 has to fall back to page 1 instead
  // of showing an empty range.
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_EQ(s.Counter(), "< <b>1 - 8</b> of <b>8</b> >");
}

TEST(LeaderboardScreenScript, AnEmptyScreenSaysWhetherTheBoardFailedAndShowsAListThatComesLater) {
  LeaderboardScene s(0);
  // Set before Open, since the message for an empty list is chosen while the screen opens.
  Shared::topPlayerScoreListFailed = true;
  s.Open();
  EXPECT_EQ(s.heard, (std::vector<std::string>{"red: The leaderboard could not be loaded"}));
  EXPECT_TRUE(s.Shown("txtNoDataFound"));
  EXPECT_EQ(s.screen->txtNoDataFound->GetComponent<engine::Label>()->text,
            "The leaderboard could not be loaded");
  s.heard.clear();
  Shared::topPlayerScoreListFailed = false;
  Shared::topPlayerScoreList = {{.playerName = "Ann", .score = 90}, {.playerName = "Bo", .score = 80}};
  s.ui->FireEvent(game::LeaderboardDataLoded{});
  EXPECT_FALSE(s.Shown("txtNoDataFound"));
  EXPECT_EQ(s.Counter(), "< <b>1 - 2</b> of <b>2</b> >");
  // Opening raised no podium, so this first list to arrive has to raise it even though the screen
  // was already showing.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"Build up 1 2 Ann,Bo,"}));
  s.Close();
  Shared::topPlayerScoreList.clear();
  s.Open();
  // The label still held the failure text from the first opening; a plain empty list has to write
  // its own message over it.
  EXPECT_EQ(s.screen->txtNoDataFound->GetComponent<engine::Label>()->text, "No scores found");
}

TEST(LeaderboardScreenScript, TheControlHintShowsOnTheFirstVisitsOnly) {
  struct Case {
    int stored;
    bool hint;
    int storedAfterPaging;
  };
  // The stored number grows by one on a visit with paging until it reaches 2, and the hint shows
  // while it is below 2: 0 becomes 1, 1 becomes 2, and 2 stays.
  for (const Case c : {Case{0, true, 1}, Case{1, true, 2}, Case{2, false, 2}}) {
    LeaderboardScene s(30);
    s.settings.SetInt(Keys::SHOW_LEADERBOARD_SCREEN_CONTROLS, c.stored);
    s.Open();
    s.Run(3.1f);
    // The podium request is heard at opening, so the hint, when there is one, is the last entry
    // after 3.1 s.
    const bool hinted = !s.heard.empty() && s.heard.back() == "red: Swipe Up/Down to see more";
    EXPECT_EQ(hinted, c.hint) << c.stored;
    s.Page(Directions::UP);
    // A second turn in the same visit must not count again: from 0 the stored value ends at 1, not
    // 2. With 30 players both turns lead to a real page.
    s.Page(Directions::UP);
    EXPECT_EQ(s.settings.GetInt(Keys::SHOW_LEADERBOARD_SCREEN_CONTROLS, -1), c.storedAfterPaging) << c.stored;
  }
}

}  // namespace

namespace {

TEST(LeaderboardScreenScript, TheEntryGrowsTheHeadingsThenTheTableAndTheHomeButtonLast) {
  LeaderboardScene s(5);
  s.screen->contentHeight = 400;
  s.Open();
  // Reads the table's current height on each call, so the same lambda follows its growth from 0 to
  // contentHeight.
  const auto height = [&s] { return s.screen->txtContent->sizeDelta.y; };
  s.Run(0.72f);
  EXPECT_EQ(s.Scale("txtHeading"), 1.0f);
  EXPECT_EQ(s.Scale("txtSubH1"), 0.0f);
  EXPECT_EQ(height(), 0.0f) << "the table waits for the column headings";
  s.Run(1.0f);  // 1.72
  for (const char* heading : {"txtSubH1", "txtSubH2", "txtSubH3", "txtCount"})
    EXPECT_EQ(s.Scale(heading), 1.0f);
  // Growth begins at 1.7 s and the clock stands at 1.72 s, so the table has some height while the
  // first divider is only partly filled.
  EXPECT_GT(height(), 0.0f);
  EXPECT_LT(s.screen->imgDiv1->fillAmount, 1.0f);
  s.Run(0.7f);  // 2.42: the table has grown after the headings (1.7 + 0.7)
  EXPECT_EQ(height(), 400.0f);
  EXPECT_EQ(s.screen->imgDiv4->fillAmount, 1.0f);
  EXPECT_EQ(s.Scale("btnHome"), 0.0f);
  s.Run(3.3f);  // 5.72
  EXPECT_EQ(s.Scale("btnHome"), 1.0f);
}

}  // namespace

namespace {

using test_support::DrawnRect;

// A page of ten players, some with names of 32 characters (the longest the service
// takes), on the game's canvas at the shapes of a small and a tall phone and a desktop
// window: every row is at least 3% of the screen's height, lies on the screen, and its
// rank, name and score keep to their own columns; a long name ends in "…" inside its
// column; the player's own row is lit.
TEST(LeaderboardScreenScript, RowsAreTallEnoughAndLongNamesEndInAnEllipsisInsideTheirColumn) {
  const std::string wide(32, 'W');
  // Also exactly 32 characters, like the row of W, so the length test further down expects an
  // ellipsis for both of them.
  const std::string mixed = "Wilhelmina Featherstonehaugh 001";
  const std::string narrow = "Al";
  engine::UiFonts fonts;
  ASSERT_TRUE(fonts.HasFace(engine::FontFace::Sans));
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{540, 960}, Shape{1080, 2340}, Shape{1280, 720}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    // Starts with no players so the test can put in its own names; the rows then repeat wide,
    // mixed, narrow, which makes row 3, the player's own, a short name.
    LeaderboardScene s(0);
    for (int i = 0; i < 10; ++i)
      Shared::topPlayerScoreList.push_back(
          {.playerName = i % 3 == 0 ? wide : (i % 3 == 1 ? mixed : narrow), .score = 1000000 - i});
    Shared::rank = 3;
    s.screen->contentHeight = 640;  // as data/tunables.toml has it
    engine::Canvas* canvas = engine::FindCanvas(*s.root);
    canvas->fitWholeReference = true;  // as the game's canvas
    canvas->SetScreenSize(shape.width, shape.height);
    s.Open();
    s.Run(3.0f);  // the table has grown
    const auto screenHeight = static_cast<float>(shape.height);
    for (int k = 1; k <= 10; ++k) {
      SCOPED_TRACE(k);
      const std::string n = std::to_string(k);
      const engine::GameObject* row = s.root->FindChild("row" + n);
      ASSERT_TRUE(row && row->ActiveInHierarchy());
      const engine::UiRect band = DrawnRect(*row);
      EXPECT_GE(band.height, 0.03f * screenHeight) << "row " << k << " is " << band.height << " px high";
      EXPECT_GE(band.x, 0);
      EXPECT_LE(band.x + band.width, static_cast<float>(shape.width));
      EXPECT_GE(band.y, 0);
      EXPECT_LE(band.y + band.height, screenHeight);
      // Starts at the band's left edge and moves to the right edge of each cell, which forces the
      // order rank, name, score with no overlap.
      float previousRight = band.x;
      for (const char* column : {"rowRank", "rowName", "rowScore"}) {
        const engine::GameObject* cell = row->FindChild(column + n);
        ASSERT_NE(cell, nullptr) << column;
        const engine::UiRect drawn = DrawnRect(*cell);
        EXPECT_GE(drawn.x, previousRight) << column << " keeps to its column";
        EXPECT_LE(drawn.x + drawn.width, band.x + band.width) << column;
        previousRight = drawn.x + drawn.width;
        // The letters as drawn, in canvas units of the cell's own rectangle.
        const engine::Label& label = *cell->GetComponent<engine::Label>();
        const auto* rect = cell->GetComponent<engine::RectTransform>();
        engine::UiTextLayout layout;
        std::vector<engine::PlacedGlyph> glyphs;
        // Lays the text out in the cell's own size, not in screen pixels, so the glyph positions
        // can be compared with rect->Size() at any window shape.
        layout.Layout(fonts, label, rect->Size(), glyphs);
        ASSERT_FALSE(glyphs.empty()) << column;
        const engine::PlacedGlyph& last = glyphs.back();
        EXPECT_GE(glyphs.front().pen.x, -0.01f) << column;
        // The right edge of the text is the last glyph's pen position plus its advance scaled by
        // the font size; 0.01 allows for rounding.
        EXPECT_LE(last.pen.x + fonts.Advance(last.face, last.codepoint) * label.fontSize,
                  rect->Size().x + 0.01f)
            << column << " runs past its column";
        if (std::string(column) == "rowName") {
          const std::string& name = Shared::topPlayerScoreList[static_cast<std::size_t>(k - 1)].playerName;
          EXPECT_EQ(label.text, name) << "the name itself is kept whole";
          // Compares two truths, so it fails both when a long name lacks its ellipsis and when a
          // short name gets one.
          EXPECT_EQ(last.codepoint == engine::kEllipsis, name.size() == 32) << name;
          EXPECT_EQ(label.font == engine::FontFace::SansBold, k == 3) << "the player's own row";
        }
      }
    }
    EXPECT_GT(s.root->FindChild("row3")->GetComponent<engine::Image>()->color.a,
              s.root->FindChild("row2")->GetComponent<engine::Image>()->color.a)
        << "the own row's band is lit";
  }
}

// A window made taller while the board shows: once the entry is over, the rows take
// their share of the new height too.
TEST(LeaderboardScreenScript, RowsKeepTheirShareWhenTheWindowIsResized) {
  LeaderboardScene s(10);
  s.screen->contentHeight = 640;
  engine::Canvas* canvas = engine::FindCanvas(*s.root);
  canvas->fitWholeReference = true;
  canvas->SetScreenSize(540, 960);
  s.Open();
  s.Run(0.5f);  // still growing
  canvas->SetScreenSize(1080, 2340);
  // Together with the 0.5 s before the resize this makes 6 s, so the rows are measured after the
  // entry has ended.
  s.Run(5.5f);  // the entry ends 5.7 s in
  const engine::GameObject* row = s.root->FindChild("row10");
  ASSERT_TRUE(row && row->ActiveInHierarchy());
  // 3% of the new height is 70.2 px; rows still sized for the old 960 px window would need only
  // 28.8 px and could fail here.
  EXPECT_GE(DrawnRect(*row).height, 0.03f * 2340);
  EXPECT_GT(s.screen->panel->sizeDelta.y, s.screen->txtContent->sizeDelta.y) << "the panel holds the table";
}

}  // namespace
