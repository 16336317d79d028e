// How the leaderboard and its podium lie on the screen at the shapes players have: a
// board of players with names as long as the service allows, opened from home in the
// real game at each screen size, and the places its parts are drawn read back with
// `rect`.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../server/ServerProcess.h"
#include "Scenario.h"

namespace {

using nlohmann::json;
using scenario::Game;

// The longest display names the service takes (32 characters), of wide and narrow
// letters, and short ones between them.
const std::vector<std::string> kNames = {"Wilhelmina Featherstonehaugh 001",
                                         "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW002",
                                         "MMMMMMMMMMMMMMMMMMMMMMMMMMMMM003",
                                         "Al",
                                         "The Quick Brown Fox Jumps Ove005",
                                         "iiiiiiiiiiiiiiiiiiiiiiiiiiiii006",
                                         "Bartholomew Longnamington III007",
                                         "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW008",
                                         "Short",
                                         "Quentin Abernathy-Wolfeschle 010"};

// Players with those names and falling best scores, in the game's embedded store; the
// remote configuration lets the whole board come down.
void FillBoard(const Game& game) {
  const std::filesystem::path folder = game.DataFolder() / "server";
  std::filesystem::create_directories(folder);
  const std::filesystem::path config = folder / "config.json";
  std::ofstream(config) << json{{"leaderboard_fetch_limit", "25,Default"}}.dump();
  const std::filesystem::path db = game.DataFolder() / "data" / "services.db";
  std::filesystem::create_directories(db.parent_path());
  test_support::ServerProcess server(
      folder, {"--db", "sqlite:" + db.string(), "--config-file", config.string(), "--rate-per-token", "0",
               "--rate-per-address", "0", "--registrations-per-address", "0"});
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    httplib::Client client = server.Client();
    const std::string token = test_support::RegisterPlayer(client, kNames[i]);
    const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    const auto answer =
        client.Post("/v1/boards/best_score/scores", headers,
                    json{{"value", 250000 - 9000 * static_cast<int>(i)}}.dump(), "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
  }
}

struct Box {
  float left = 0, bottom = 0, right = 0, top = 0;
  [[nodiscard]] bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
  [[nodiscard]] bool Inside(float width, float height) const {
    constexpr float kSlack = 0.5f;
    return left >= -kSlack && bottom >= -kSlack && right <= width + kSlack && top <= height + kSlack;
  }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.left << " " << b.bottom << " " << b.right << " " << b.top;
}

// The `rect` lines of a run by name; names not on screen are left out.
std::map<std::string, Box> Rects(const scenario::Run& run) {
  std::map<std::string, Box> out;
  for (const std::string& line : run.LogLinesAfter("rect ")) {
    const std::size_t colon = line.find(": ");
    Box b;
    std::istringstream numbers(line.substr(colon + 2));
    if (numbers >> b.left >> b.bottom >> b.right >> b.top) out[line.substr(0, colon)] = b;
  }
  return out;
}

struct Shape {
  int width, height;
  // A headless run drawn on a screen of this shape, as a window of this size would be.
  [[nodiscard]] std::vector<std::string> Args() const {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return {
        "--size", w + "x" + h, "--set", "Headless.screenWidth=" + w, "--set", "Headless.screenHeight=" + h};
  }
};
constexpr std::array<Shape, 4> kShapes = {{{540, 960}, {1080, 2340}, {1280, 720}, {1080, 1920}}};

// Home, Achievements, the leaderboard; once the table and the podium's labels have
// grown, where they are.
std::string LeaderboardScript() {
  std::string script =
      "2.5 press BtnAchievementsClicked\n7 press BtnLeaderBoardClicked\n40 read txtCount\n"
      "40 rect LeaderboardScreen/Panel\n40 rect LeaderboardScreen/btnHome\n40 rect "
      "LeaderboardScreen/txtCount\n";
  for (int k = 1; k <= 10; ++k) {
    const std::string n = std::to_string(k);
    script += "40 rect imgName" + n + "\n40 rect txtName" + n + "\n40 rect row" + n + "\n";
  }
  return script;
}

TEST(LeaderboardLayout, RowsAndPodiumLabelsKeepApartAndOnTheScreenAtEveryShape) {
  Game game;
  FillBoard(game);
  // The remote configuration (the fetch limit) is fetched in a first launch.
  const scenario::Run first = game.Play("", {"--seconds", "20"});
  ASSERT_EQ(first.exitCode, 0) << first.stderrText;
  for (const Shape& shape : kShapes) {
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    SCOPED_TRACE(size);
    std::vector<std::string> args = shape.Args();
    args.insert(args.end(), {"--seconds", "41"});
    const scenario::Run run = game.Play(LeaderboardScript(), args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::vector<std::string> counter = run.LogLinesAfter("read txtCount: ");
    ASSERT_EQ(counter, (std::vector<std::string>{"< <b>1 - 10</b> of <b>10</b> >"}));
    const std::map<std::string, Box> rects = Rects(run);
    const auto w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    // The board: rows of at least 3% of the screen's height, on the screen, in the panel.
    for (const char* part :
         {"LeaderboardScreen/Panel", "LeaderboardScreen/btnHome", "LeaderboardScreen/txtCount"})
      ASSERT_TRUE(rects.contains(part)) << part;
    const Box panel = rects.at("LeaderboardScreen/Panel");
    EXPECT_TRUE(panel.Inside(w, h)) << panel;
    for (int k = 1; k <= 10; ++k) {
      const std::string row = "row" + std::to_string(k);
      ASSERT_TRUE(rects.contains(row)) << row;
      const Box band = rects.at(row);
      EXPECT_GE(band.top - band.bottom, 0.03f * h) << row << ": " << band;
      EXPECT_TRUE(band.left >= panel.left && band.right <= panel.right && band.bottom >= panel.bottom &&
                  band.top <= panel.top)
          << row << ": " << band << " in " << panel;
    }
    std::vector<Box> plates;
    for (int k = 1; k <= 10; ++k) {
      const std::string n = std::to_string(k);
      ASSERT_TRUE(rects.contains("imgName" + n) && rects.contains("txtName" + n)) << "label " << n;
      const Box plate = rects.at("imgName" + n);
      const Box label = rects.at("txtName" + n);
      EXPECT_TRUE(plate.Inside(w, h)) << "plate " << n << ": " << plate;
      // The label (whose text is cut to its width) lies across its plate.
      EXPECT_GE(label.left, plate.left) << n;
      EXPECT_LE(label.right, plate.right) << n;
      // The names stand clear of the board, its counter and its home button.
      for (const char* part :
           {"LeaderboardScreen/Panel", "LeaderboardScreen/btnHome", "LeaderboardScreen/txtCount"})
        EXPECT_FALSE(plate.Overlaps(rects.at(part))) << "plate " << n << " and " << part;
      for (std::size_t j = 0; j < plates.size(); ++j)
        EXPECT_FALSE(plate.Overlaps(plates[j]))
            << "plates " << j + 1 << " and " << n << ": " << plates[j] << " / " << plate;
      plates.push_back(plate);
    }
  }
}

}  // namespace
