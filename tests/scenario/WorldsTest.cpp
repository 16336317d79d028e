// The worlds screen through the real program: browsing the catalogue with keys and
// swipes, the ends of the list, the shake that holds input back, and the swipe hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scenario.h"

namespace {

using scenario::Game;

std::vector<std::string> PreviewIds(const scenario::Run& run) {
  std::vector<std::string> out;
  for (const auto& e : run.Events("ShowPreviewWorld")) out.push_back(e["fields"]["worldID"]);
  return out;
}

int Hints(const scenario::Run& run) {
  const auto messages = run.Messages();
  return static_cast<int>(std::count(messages.begin(), messages.end(), "Swipe Up/Down to see more Worlds"));
}

bool Logged(const scenario::Run& run, const std::string& text) {
  for (const std::string& line : run.LogLines())
    if (line == text) return true;
  return false;
}

TEST(Worlds, BrowsingStopsAtBothEndsOfTheThirteenWorlds) {
  Game game;
  std::string script =
      "2.5 press BtnWorldsClicked\n"
      "2.6 read txtWorldNumber\n2.6 read txtScoreRequired\n"
      // Down on the first world, once the opening shake is over: nothing.
      "3.6 swipe 500 900 500 300\n";
  // Twelve steps up, each after the shake of the one before, then one past the end.
  for (int i = 0; i < 13; ++i) script += std::to_string(4.8 + 1.1 * i) + " key UP\n";
  script +=
      "19.2 read txtWorldNumber\n"
      // A key during the shake of a browse is dropped.
      "19.3 key DOWN\n19.5 key DOWN\n"
      "20.0 quit\n";
  const scenario::Run run = game.Play(script);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_TRUE(Logged(run, "read txtWorldNumber: < <b>1</b> out of <b>13</b> >"));
  EXPECT_TRUE(Logged(run, "read txtScoreRequired: Unlocked")) << "a best score of 0 meets a threshold of 0";
  EXPECT_TRUE(Logged(run, "read txtWorldNumber: < <b>13</b> out of <b>13</b> >"));
  // Thirteen distinct previews in catalogue order, then one step back.
  const auto ids = PreviewIds(run);
  ASSERT_EQ(ids.size(), 14u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.begin() + 13).size(), 13u);
  EXPECT_EQ(ids[13], ids[11]) << "one step back from the last world, the second DOWN fell in the shake";
  for (const auto& e : run.Events("ShowPreviewWorld")) {
    const int width = e["fields"]["previewGridX"];
    EXPECT_TRUE(width == 8 || width == 10 || width == 12) << width;
  }
}

// Up and left pressed in one frame are two browses, and the second shake starts while
// the first runs: the input stays locked until the second has ended too.
TEST(Worlds, TwoBrowsesInOneFrameKeepTheInputLockedForTheWholeSecondShake) {
  Game game;
  const scenario::Run run = game.Play(
      "2.5 press BtnWorldsClicked\n"
      "4.0 key UP\n4.0 key LEFT\n"
      // Both in the second shake's second: dropped.
      "4.3 key UP\n4.8 key DOWN\n"
      // After it: taken.
      "5.3 key UP\n"
      "6.0 quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const auto ids = PreviewIds(run);
  ASSERT_EQ(ids.size(), 4u)
      << "the opening preview, the two browses of one frame and the one after the shake";
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u) << "each browse moved on one world";
}

TEST(Worlds, TheHintShowsUntilAVisitCountsThreeBrowsesAndNotWhenLeftEarly) {
  Game game;
  // Left after 2 s: no hint. Then a visit with two browses stores 1.
  const scenario::Run first = game.Play(
      "2.5 press BtnWorldsClicked\n"
      "4.5 press BtnBackClicked\n"
      "5.0 press BtnWorldsClicked\n"
      "6.2 key UP\n7.4 key UP\n"
      "9.0 quit\n");
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  EXPECT_EQ(Hints(first), 1) << "only the visit that stayed 3 s";
  const std::string settings = game.SettingsText();
  EXPECT_NE(settings.find("\"ShowWorldControlInstruction\" = 1"), std::string::npos) << settings;

  // Stored 1: the next visit hints again, and three browses store 2, which ends it.
  const scenario::Run second = game.Play(
      "2.5 press BtnWorldsClicked\n"
      "3.7 key UP\n4.9 key UP\n6.1 key UP\n"
      "6.5 press BtnBackClicked\n"
      "7.0 press BtnWorldsClicked\n"
      "10.5 quit\n");
  ASSERT_EQ(second.exitCode, 0) << second.stderrText;
  EXPECT_EQ(Hints(second), 1);
}

}  // namespace
