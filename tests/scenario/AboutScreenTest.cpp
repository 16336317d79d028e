// The about screen through the real program: the podium is asked for while it is open,
// its links leave the game only as https addresses or as the game's own privacy page, and
// the way back takes the podium down after going back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;

TEST(AboutScreen, LinksPodiumAndTheWayBack) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnAboutClicked\n"
      "3.0 state\n"
      "3.5 press BtnBackClicked\n"  // not grown in before 4 s
      "6.5 press btnLink1Clicked\n"
      "6.6 press btnLink2Clicked\n"
      "6.7 press BtnPrivacyClicked\n"
      "7.0 press BtnBackClicked\n"
      "7.5 state\n",
      {"--seconds", "8"});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::vector<std::string> states = run.LogLinesAfter("state: ");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(states[0].find("screen=5 timeScale=1 shown=5"), std::string::npos) << states[0];
  EXPECT_NE(states[1].find("screen=0 timeScale=1 shown=0"), std::string::npos) << states[1];
  EXPECT_EQ(run.LogLinesAfter("press BtnBackClicked: ").size(), 1u) << "the early press finds no button";

  const std::string page = "file://" + (std::filesystem::path(FH_SOURCE_DIR) / "data/privacy.html").string();
  EXPECT_EQ(run.LogLinesAfter("Opening URL: "),
            (std::vector<std::string>{"https://social.example/@fernhollow_dev",
                                      "https://video.example/@fernhollow_dev", page}));
  // Up on opening; on leaving, back first and then the podium comes down.
  std::vector<std::string> order;
  for (const auto& line : run.trace) {
    const std::string event = line.value("event", "");
    if (event == "BuildStaticWorld")
      order.push_back(std::string(line["fields"]["isBuild"] ? "build " : "remove ") +
                      std::to_string(line["fields"]["screenId"].get<int>()));
    if (event == "GoBack") order.push_back("back");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"build 5", "back", "remove 5"}));
}

}  // namespace
