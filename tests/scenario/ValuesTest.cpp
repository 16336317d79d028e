// Values the game cannot work with are refused before it runs: editor-set values given
// with --set, the shipped content with one thing broken, and the edges of the command
// line. Each is a run of the real program; a refusal exits 2 and names what is wrong
// (a value given with --set is named as such).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Scenario.h"

namespace {

using scenario::Game;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// Replaces the first `from` of a content file; the test fails if the shipped file no
// longer has it, rather than passing on an unbroken copy.
void Replace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = Read(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << file << " has no '" << from << "'";
  Write(file, text.replace(at, from.size(), to));
}

TEST(Values, EditorSetValuesOutsideTheirRangeAreRefusedByName) {
  struct Case {
    const char* assignment;
    const char* message;
  };
  const Case cases[] = {
      {"GameManager.initialhealth=-2",
       "--set GameManager.initialhealth is -2; it must be an integer from 1 to"},
      {"GameManager.initialhealth=2147483647", "--set GameManager.initialhealth is 2147483647"},
      {"GameManager.initialhealth=6", "GameManager.initialhealth must not be above GameManager.maxHealth"},
      {"GameManager.maxHealth=0", "--set GameManager.maxHealth is 0"},
      {"GameManager.defaultGridX=100000",
       "--set GameManager.defaultGridX is 100000; it must be one of 6, 8, 10"},
      {"GameManager.defaultGridX=7", "--set GameManager.defaultGridX is 7"},
      {"PlayerMovement.speed=-0.12", "--set PlayerMovement.speed is -0.12"},
      {"EnemyMovement.speed=0", "--set EnemyMovement.speed is 0"},
      {"Time.maximumDeltaTime=0", "--set Time.maximumDeltaTime is 0"},
      {"Time.maximumDeltaTime=-1", "--set Time.maximumDeltaTime is -1"},
      {"Time.maximumDeltaTime=0.01", "Time.maximumDeltaTime must not be below Time.fixedDeltaTime"},
      {"Time.fixedDeltaTime=1e-7", "--set Time.fixedDeltaTime is 1e-07"},
      {"UIGenerator.numberOfTimerHUDNeeded=1000000", "--set UIGenerator.numberOfTimerHUDNeeded is 1000000"},
      {"EnemySpawner.spawnEnemyFrom=100000", "--set EnemySpawner.spawnEnemyFrom is 100000"},
      {"Collectable2Spawner.minFrequencyValue=50",
       "Collectable2Spawner.minFrequencyValue must not be above Collectable2Spawner.maxFrequencyValue"},
      {"UIManager.backgroundColors=1,1,1,1",
       "--set UIManager.backgroundColors is [1, 1, 1, 1]; it must be at least 13"},
      {"HomeScreenScript.btnPlusColorNormal=0,0,2,1",
       "--set HomeScreenScript.btnPlusColorNormal is [0, 0, 2, 1]"},
      {"PlayerSpawner.playerSpawnPosition=0,1.3", "--set PlayerSpawner.playerSpawnPosition is [0, 1.3]"},
      {"HomeScreenScript.fullSoundSprite=", "--set HomeScreenScript.fullSoundSprite is \"\""},
  };
  for (const Case& c : cases) {
    Game game;
    const auto run = game.Play("", {"--seconds", "1", "--set", c.assignment});
    EXPECT_EQ(run.exitCode, 2) << c.assignment << ": " << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos)
        << "expected '" << c.message << "' in: " << run.stderrText;
    EXPECT_TRUE(run.Events("AllMainObjectsAreReady").empty()) << c.assignment << ": the game ran";
  }
}

TEST(Values, BrokenContentIsRefusedByName) {
  using Edit = std::function<void(const std::filesystem::path& content)>;
  struct Case {
    const char* what;
    Edit edit;
    const char* message;
  };
  const Case cases[] = {
      {"a value gone", [](const auto& c) { Replace(c / "tunables.toml", "maxHealth = 5\n", ""); },
       "GameManager.maxHealth is missing; add it as an integer from 1 to"},
      {"a value left over",
       [](const auto& c) { Replace(c / "tunables.toml", "maxHealth = 5\n", "maxHealth = 5\nhealth = 5\n"); },
       "GameManager.health in tunables.toml sets nothing the game has"},
      {"a value of the wrong type",
       [](const auto& c) { Replace(c / "tunables.toml", "comboPeriod = 1.2", "comboPeriod = \"1.2\""); },
       "GameManager.comboPeriod is \"1.2\"; it must be a number"},
      {"a value that is not a number",
       [](const auto& c) { Replace(c / "tunables.toml", "speed = 0.12", "speed = nan"); },
       "PlayerMovement.speed is nan"},
      {"a file cut short",
       [](const auto& c) {
         const std::string text = Read(c / "tunables.toml");
         Write(c / "tunables.toml", text.substr(0, text.find("[PlayerSpawner]")));
       },
       "is missing; add it as"},
      {"a folder for the file",
       [](const auto& c) {
         std::filesystem::remove(c / "tunables.toml");
         std::filesystem::create_directory(c / "tunables.toml");
       },
       "tunables.toml: not a readable file"},
      {"a folder for a world file",
       [](const auto& c) {
         std::filesystem::remove(c / "worlds.toml");
         std::filesystem::create_directory(c / "worlds.toml");
       },
       "worlds.toml: not a readable file"},
      {"a folder for a layout",
       [](const auto& c) {
         std::filesystem::remove(c / "ui" / "home.toml");
         std::filesystem::create_directory(c / "ui" / "home.toml");
       },
       "home.toml: not a readable file"},
      {"a world's speed that is not a number",
       [](const auto& c) { Replace(c / "worlds.toml", "speed = 0.11", "speed = nan"); },
       "world x2: player.speed and player.doubleSpeed must be numbers above 0"},
      {"an enemy going backwards",
       [](const auto& c) {
         Replace(c / "worlds.toml", "mesh = \"bear\", speed = 0.07", "mesh = \"bear\", speed = -0.07");
       },
       "world x2: enemy Bear: speed must be a number above 0"},
      {"a colour that is not one",
       [](const auto& c) { Replace(c / "worlds.toml", "tree = \"#2e7d32\"", "tree = \"#zzzzzz\""); },
       "world x1: materials.tree \"#zzzzzz\" is not a colour"},
      {"a model that is not there",
       [](const auto& c) { Replace(c / "worlds.toml", "mesh = \"squirrel\"", "mesh = \"squirel\""); },
       "world x1: Squirrel: no model \"squirel\""},
      {"a misspelt key", [](const auto& c) { Replace(c / "worlds.toml", "speed = 0.11", "sped = 0.11"); },
       "world x2: player: unknown key 'sped' (the keys are name, mesh, speed, doubleSpeed)"},
      {"a tower of no known kind",
       [](const auto& c) {
         Replace(c / "worlds.toml", "mesh = \"boulder\", tag = \"Rocks\"",
                 "mesh = \"boulder\", tag = \"Rokcs\"");
       },
       "world x1: Boulder: the tag must be one of"},
      {"an effect too big to draw",
       [](const auto& c) { Replace(c / "climate.toml", "maxParticles = 900", "maxParticles = 1000000000"); },
       "effect.rain: maxParticles must be a whole number from 0 to"},
      {"an effect rate that is not a number",
       [](const auto& c) { Replace(c / "climate.toml", "rate = 900", "rate = nan"); },
       "effect.rain: rate must be a number"},
      {"a misspelt effect key", [](const auto& c) { Replace(c / "climate.toml", "rate = 900", "rat = 900"); },
       "effect.rain: unknown key 'rat'"},
      {"weather for a world that does not exist",
       [](const auto& c) {
         Replace(c / "climate.toml", "fogUnsupportedWorlds = [\"x9\"]", "fogUnsupportedWorlds = [\"x99\"]");
       },
       "climate.fogUnsupportedWorlds: \"x99\" is not a world id"},
      {"a button placed nowhere",
       [](const auto& c) { Replace(c / "ui" / "home.toml", "pos = [-270, 170]", "pos = [nan, 170]"); },
       "home.toml: nodes.objScore.pos: expected a number"},
      {"a part of the play screen gone",
       [](const auto& c) {
         Replace(c / "ui" / "game.toml", "\"LevelName\"", "\"LevelTitle\"");
         Replace(c / "ui" / "game.toml", "[nodes.LevelName]", "[nodes.LevelTitle]");
       },
       "game.toml: the overlay needs a LevelName node"},
      {"a sound louder than full scale",
       [](const auto& c) { Replace(c / "sounds.toml", "volume = 0.55", "volume = 5.5"); },
       "volume 5.5 must be 0 to 1"},
  };
  for (const Case& c : cases) {
    Game game;
    const std::filesystem::path content = game.DataFolder() / "content";
    std::filesystem::copy(std::string(FH_SOURCE_DIR) + "/data", content,
                          std::filesystem::copy_options::recursive);
    c.edit(content);
    const auto run = game.Play("", {"--seconds", "1", "--content", content.string()});
    EXPECT_EQ(run.exitCode, 2) << c.what << ": " << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos)
        << c.what << ": expected '" << c.message << "' in: " << run.stderrText;
    // However much is wrong, a few lines say it.
    EXPECT_LE(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 8) << c.what;
  }
}

TEST(Values, TheCommandLineTakesZeroSecondsAndRefusesNumbersThatCannotWork) {
  Game game;
  const auto none = game.Play("", {"--seconds", "0"});
  EXPECT_EQ(none.exitCode, 0) << none.stderrText;
  EXPECT_TRUE(none.Events("AllMainObjectsAreReady").empty()) << "no frame runs in zero seconds";

  const auto biggest = game.Play("", {"--seconds", "0.1", "--seed", "18446744073709551615"});
  EXPECT_EQ(biggest.exitCode, 0) << biggest.stderrText;

  struct Bad {
    const char* option;
    const char* value;
    const char* message;
  };
  const Bad cases[] = {
      {"--seed", "-3", "--seed -3: expected a whole number"},
      {"--seed", "1.5", "--seed 1.5: expected a whole number"},
      {"--seed", "12ab", "--seed 12ab: expected a whole number"},
      {"--seed", "18446744073709551616", "--seed 18446744073709551616: expected a whole number"},
      {"--seconds", "-1", "--seconds -1: expected a number of seconds, 0 or more"},
      {"--seconds", "nan", "--seconds nan: expected a number of seconds"},
      {"--frame-dt", "nan", "--frame-dt nan: expected seconds from 0.0001 to 1"},
      {"--local-time", "2026-02-30T12:00:00", "--local-time 2026-02-30T12:00:00: expected a date and time"},
      {"--local-time", "tomorrow", "--local-time tomorrow: expected a date and time"},
  };
  for (const Bad& c : cases) {
    std::vector<std::string> args = {c.option, c.value};
    if (std::string(c.option) != "--seconds") args.insert(args.end(), {"--seconds", "1"});
    const auto run = game.Play("", args);
    EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.value;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
  }
}

}  // namespace
