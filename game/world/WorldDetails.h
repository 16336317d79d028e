#pragma once
// The world ids and the player-facing catalogue of worlds: name, a three-line
// description and the best score that makes each eligible. Fourteen ids exist;
// "x4" has no catalogue entry and is never eligible, so thirteen worlds play.

#include <array>
#include <string_view>

namespace game::Constants {

struct WorldIDs {
  static constexpr std::string_view LIGHT_GREEN = "x1";
  static constexpr std::string_view DARK_GREEN = "x2";
  static constexpr std::string_view YELLOW_SPRING = "x3";
  static constexpr std::string_view ORANGE_SPRING = "x4";
  static constexpr std::string_view PINK_SPRING = "x5";
  static constexpr std::string_view RED_SPRING = "x6";
  static constexpr std::string_view DESERT = "x7";
  static constexpr std::string_view WINTER = "x8";
  static constexpr std::string_view AQUA = "x9";
  static constexpr std::string_view CIVIL_ORANGE = "x10";
  static constexpr std::string_view CIVIL_GREEN = "x11";
  static constexpr std::string_view CIVIL_GREY = "x12";
  static constexpr std::string_view ROCK_MOUNTAIN = "x13";
  static constexpr std::string_view WINTER_CIVIL = "x14";
};

// One catalogue entry, fields in catalogue order.
struct worldDetailData {
  std::string_view worldName;
  std::string_view worldID;
  std::string_view playerAndEnemies;  // "Player : ...\nEnemies : ...\nClimate : ..."
  int scoreRequired = 0;              // best score at or above which the world is eligible
};

struct WorldDetails {
  // Thresholds by catalogue position. All are 0: every world is open from the first run.
  static constexpr std::array<int, 13> scoreList = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

  static constexpr worldDetailData LIGHT_GREEN_FOREST{
      "Green Forest", WorldIDs::LIGHT_GREEN,
      "Player : Squirrel\nEnemies : Fox, Coyote\nClimate : Foggy, Rainy", scoreList[0]};
  static constexpr worldDetailData WILD_JUNGLE{"Savanna", WorldIDs::DARK_GREEN,
                                               "Player : Bull\nEnemies : Lion, Bear\nClimate : Foggy, Rainy",
                                               scoreList[1]};
  static constexpr worldDetailData FALL_BAY{
      "Fall Bay", WorldIDs::YELLOW_SPRING, "Player : Giant Bee\nEnemies : Lion, Bear\nClimate : Foggy, Rainy",
      scoreList[2]};
  static constexpr worldDetailData MYTHOLOGICAL_FOREST{
      "Mythological Forest", WorldIDs::PINK_SPRING,
      "Player : Unicorn\nEnemies : Lion, Wolf\nClimate : Foggy, Rainy", scoreList[3]};
  static constexpr worldDetailData LACY_SPRING{
      "Lacy Spring", WorldIDs::RED_SPRING,
      "Player : Bunny\nEnemies : Weasel, Coyote, Fox\nClimate : Foggy, Rainy", scoreList[4]};
  static constexpr worldDetailData SEMIARID_DESERT{
      "Semiarid Desert", WorldIDs::DESERT, "Player : RedFox\nEnemies : Owl, Hawk\nClimate : Sandstorm",
      scoreList[5]};
  static constexpr worldDetailData WINTER_TOWN{
      "Winter Town", WorldIDs::WINTER, "Player : Reindeer\nEnemies : PolarBear\nClimate : SnowFall, Foggy",
      scoreList[6]};
  // The enemies line really ends with a blank before the line feed.
  static constexpr worldDetailData AQUARIUM{
      "Aquarium", WorldIDs::AQUA,
      "Player : Orange Fish\nEnemies : Crab, Turtle, Evil Fish \nClimate : Just Water", scoreList[7]};
  static constexpr worldDetailData SANDY_VILLAGE{
      "Sandy Village", WorldIDs::CIVIL_ORANGE,
      "Player : Pig\nEnemies : Wolf, Fox, Bear\nClimate : Foggy, Rainy", scoreList[8]};
  static constexpr worldDetailData GREEN_VILLAGE{
      "Green Village", WorldIDs::CIVIL_GREEN,
      "Player : Goat\nEnemies : Coyote, Bear, Fox, Wolf\nClimate : Foggy, Rainy", scoreList[9]};
  static constexpr worldDetailData ROAD_VILLE{
      "Road Ville", WorldIDs::CIVIL_GREY, "Player : Dog\nEnemies : Fox, Wolf, Hawk\nClimate : Foggy, Rainy",
      scoreList[10]};
  static constexpr worldDetailData GRAVE_ROCK{
      "Grave Rock", WorldIDs::ROCK_MOUNTAIN,
      "Player : Skeleton\nEnemies : Fluffy Ghost, Evil Skeleton\nClimate : Foggy, Rainy", scoreList[11]};
  static constexpr worldDetailData EVE{
      "Eve", WorldIDs::WINTER_CIVIL,
      "Player : SnowMan\nEnemies : PolarBear, Reindeer\nClimate : SnowFall, Foggy", scoreList[12]};

  // Catalogue order: the index is the position used by scoreList and the worlds screen.
  static constexpr std::array<worldDetailData, 13> allWorldData = {
      LIGHT_GREEN_FOREST, WILD_JUNGLE, FALL_BAY, MYTHOLOGICAL_FOREST, LACY_SPRING,
      SEMIARID_DESERT,    WINTER_TOWN, AQUARIUM, SANDY_VILLAGE,       GREEN_VILLAGE,
      ROAD_VILLE,         GRAVE_ROCK,  EVE};
};

}  // namespace game::Constants
