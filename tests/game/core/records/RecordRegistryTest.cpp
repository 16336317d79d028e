/*
 * Compares the record registry with a hand-written table of names, buses and field lists. Records
 * are built through the registry's factories, and their fields are walked by a reader that turns
 * them into text or by a visitor that overwrites them. The tests check that registry and table
 * agree in both directions, that chosen records start with the expected default values, and that a
 * record built from its name alone reaches a handler taking its concrete class.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/core/records/RecordRegistry.h"
#include "game/core/records/UIEvents.h"

namespace game {
namespace {

// One row of the table. The field names are compared as an ordered list, so swapping two fields in
// a record fails the test just as a missing one does.
struct Expected {
  const char* name;
  BusKind bus;
  std::vector<std::string> fields;  // in declaration order
};

// Besides shortening the rows, G is what the tests compare against to choose between the game and
// the UI functions of a record.
constexpr BusKind G = BusKind::Game;
constexpr BusKind U = BusKind::UI;

// Every record the game's components exchange, with its bus and fields.
const std::vector<Expected> kRecords = {
    {"FireBaseIsReady", G, {}},
    {"RemoteConfigDataIsReady", G, {"rcData"}},
    {"AllMainObjectsAreReady", G, {}},
    {"DiskDataFetchOperationCompleted", G, {"highScore", "lastPlayedGridX", "lastPlayedWorldID"}},
    {"StartOrLoadGameFromGameManager", G, {"isLoadGame"}},
    {"ReadyToReGenerateWorld", G, {"worldData", "eligibleGridX", "isPreviewMode"}},
    {"PlatFormType", G, {"WorldData", "platFormTypeGridX"}},
    {"ReadyToSpawnEnemies", G, {"validPositions"}},
    {"EnemiesSpawned", G, {}},
    {"ReadyToSpawnCarrots", G, {"validPositions"}},
    {"RunOutOfCollectables", G, {}},
    {"SpawnPlayerForLoadOrStartGame", G, {}},
    {"SpawnPlayer", G, {"player"}},
    {"PlayerSpawned", G, {"player"}},
    {"DeActivatePlayer", G, {}},
    {"NewUnlockedLevelAsPerScore", G, {"unlockedWorldIDs"}},
    {"TargetScoreIsAchieved", G, {"currentScore", "highScore", "unlockedWorldsAndGridX"}},
    {"NewAreaReached", G, {}},
    {"UpdateLevel", G, {"level"}},
    {"TouchRegistered", G, {"touchDirection"}},
    {"FreezeInputs", G, {"duration"}},
    {"UpdateLayerMask", G, {"LayerMask"}},
    {"EnableInvulnerablility", G, {"durationOfEffect"}},
    {"EnemyHit", G, {}},
    {"PlayerDeath", G, {"playAtPos"}},
    {"ContinuePlaying", G, {}},
    {"CollectableCollected", G, {"obj", "position"}},
    {"Collectable2Collected", G, {"obj", "position"}},
    {"Collectable3Collected", G, {"obj", "position"}},
    {"Collectable4Collected", G, {"obj", "position"}},
    {"Collectable5Collected", G, {"obj", "position"}},
    {"DeactivateCollectedNormalCollectable", G, {"obj"}},
    {"CollectableNextAppearance", G, {"collectableNextAppearanceList"}},
    {"TimerHUDRequestFromCollectable", G, {}},
    {"TimerRunning", G, {"duration", "AttachedObject"}},
    {"AttachTimerBartoWorld", G, {"obj", "position"}},
    {"UpdateScore", G, {"score", "normalScore", "bonusScore", "fillAmount"}},
    {"UpdateScoreUI", G, {"score", "normalScore", "bonusScore", "fillAmount"}},
    {"SetComboScoreToUI", G, {"comboScore", "type", "pos"}},
    {"UpdateHealth", G, {"health", "fillAmount"}},
    {"SaveCurrentProgress", G, {}},
    {"ShowRainParticle", G, {"isShow"}},
    {"ShowWinterParticle", G, {"isShow"}},
    {"ShowFogParticle", G, {"isShow"}},
    {"ShowSandStormParticle", G, {"isShow"}},
    {"ShowGlowParticle", G, {"isShow"}},
    {"ShowNewScreen", U, {"newScreenID", "currentScreenID", "dData"}},
    {"GoBack", U, {"currentScreenID"}},
    {"GoToHome", U, {"comingFrom", "ignoreModule"}},
    {"BackFromPreview", U, {}},
    {"PrepareDialogScreen", U, {"dialogData", "isFromGameOver"}},
    {"GameOpened", U, {}},
    {"StartGameOrLoadGame", U, {"isLoadGame", "isGameOver"}},
    {"StartNewGame", U, {}},
    {"GameOverUI",
     U,
     {"score", "highScore", "highLevel", "isNewBest", "isNewBestArea", "isNewWorldUnlocked"}},
    {"GameOverUIClosed", U, {}},
    {"UpdateBestScoreAndLevel", U, {"bestScore", "bestLevel"}},
    {"UpdatePlayLaterStatus", U, {"isDataAvailable"}},
    {"ShowLevelName", U, {"level", "title", "isLevelName"}},
    {"NewAchievement", U, {}},
    {"ShowPreviewWorld", U, {"worldID", "previewGridX"}},
    {"PostProcessingEffectChange", U, {"worldIndex"}},
    {"ShowGameMessage", U, {"messageToDisplay"}},
    {"ShowGameGreenMessage", U, {"messageToDisplay"}},
    {"DoAuthentication", U, {}},
    {"UserAuthenticated", U, {"isSuccess"}},
    {"ScoreUploadClicked", U, {}},
    {"LeaderboardUploadSuccess",
     U,
     {"isSuccess", "scoreAccepted", "areaAccepted", "updateNeeded", "replayMissing"}},
    {"LeaderboardUploadResult", U, {"isSuccess", "scoreAccepted", "areaAccepted"}},
    {"LoadTopScores", U, {}},
    {"TopScoresUnavailable", U, {"loadFailed"}},
    {"UpdateRank", U, {}},
    {"LeaderboardDataLoded", U, {}},
    {"SyncScore", U, {"score", "level"}},
    {"UpdateScoreAndLevelDataComingFromServer", U, {}},
    {"BuildStaticWorld", U, {"screenId", "isBuild", "objectsToSpawn", "rankStartFrom", "nameList"}},
    {"SpawnNameAtPosList", U, {"posList", "nameList", "isShow", "objectsToSpawn", "startRankFrom"}},
    {"ScreenShotCaptured", U, {}},
};

// Reads every field as text: "name=value" for the scalar types, "name" otherwise.
class TextReader final : public FieldReader {
 public:
  // Filled in the order the fields are visited and not cleared between records, so each record
  // needs a fresh reader.
  std::vector<std::string> fields;
  void Field(std::string_view n, const int& v) override { Put(n, std::to_string(v)); }
  void Field(std::string_view n, const std::int64_t& v) override { Put(n, std::to_string(v)); }
  // std::to_string prints a float with six decimals, so a default of -1 reads as "-1.000000" in
  // the expected lists.
  void Field(std::string_view n, const float& v) override { Put(n, std::to_string(v)); }
  void Field(std::string_view n, const bool& v) override { Put(n, v ? "true" : "false"); }
  // The quotes keep an empty string visible: it becomes "title=''", whereas a bare empty value
  // would make Put write the name alone.
  void Field(std::string_view n, const std::string& v) override { Put(n, "'" + v + "'"); }
  void Field(std::string_view n, const engine::Vec3&) override { Put(n); }
  void Field(std::string_view n, engine::GameObject* const&) override { Put(n); }
  void Field(std::string_view n, const WorldData* const&) override { Put(n); }
  void Field(std::string_view n, const std::vector<engine::Vec3>* const&) override { Put(n); }
  void Field(std::string_view n, const std::vector<engine::Vec3>&) override { Put(n); }
  void Field(std::string_view n, const std::vector<std::string>&) override { Put(n); }
  void Field(std::string_view n, const std::vector<int>&) override { Put(n); }
  void Field(std::string_view n, const UnlockedWorldsTable* const&) override { Put(n); }
  void Field(std::string_view n, const DialogData&) override { Put(n); }
  void Field(std::string_view n, const MyAllRemoteConfigData* const&) override { Put(n); }

 private:
  // An empty value means that there is nothing to print: "score" with "0" gives "score=0", while
  // "posList" with no value stays "posList".
  void Put(std::string_view n, const std::string& value = "") {
    fields.push_back(std::string(n) + (value.empty() ? "" : "=" + value));
  }
};

// Strips the values so that the fields can be compared with the table, which has names alone:
// "health=0" becomes "health". For an entry without '=', find returns npos and substr keeps the
// whole text.
std::vector<std::string> Names(const std::vector<std::string>& fields) {
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.substr(0, f.find('=')));
  return names;
}

// The first loop rules out duplicates and the second finds each row of the table. Together with
// the equal sizes this leaves no room for a registered record that the table lacks, so a new
// record needs a new row here.
TEST(RecordRegistry, HoldsEveryRecordOnceWithItsBusFieldsAndFactory) {
  std::set<std::string_view> names;
  std::set<const std::type_info*> types;
  for (const RecordInfo& info : RecordRegistry::All()) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name << " registered twice";
    EXPECT_TRUE(types.insert(info.type).second) << info.name << " registered twice";
  }
  EXPECT_EQ(RecordRegistry::All().size(), kRecords.size());

  for (const Expected& e : kRecords) {
    // Names the row in a failure message. The ASSERT checks below end the whole test, so rows
    // after the failing one are not looked at.
    SCOPED_TRACE(e.name);
    const RecordInfo* info = RecordRegistry::Find(e.name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bus, e.bus);
    // Looking up by type must lead back to the very same entry, not to an equal copy, since the
    // pointers are compared.
    EXPECT_EQ(RecordRegistry::Find(*info->type), info);
    // The stored count and the fields actually visited are checked separately; this one catches a
    // count that disagrees with the table even when the visit is right.
    EXPECT_EQ(info->fieldCount, static_cast<int>(e.fields.size()));
    TextReader reader;
    if (e.bus == G) {
      // A game record has the game factory and reader and no UI factory; the other branch demands
      // the reverse. Checking the pointers first keeps the calls below from going through a null
      // function.
      ASSERT_TRUE(info->makeGameRecord && info->readGameFields && !info->makeUIRecord);
      const auto record = info->makeGameRecord();
      ASSERT_TRUE(record);
      info->readGameFields(*record, reader);
    } else {
      ASSERT_TRUE(info->makeUIRecord && info->readUIFields && !info->makeGameRecord);
      const auto record = info->makeUIRecord();
      ASSERT_TRUE(record);
      info->readUIFields(*record, reader);
    }
    EXPECT_EQ(Names(reader.fields), e.fields);
  }
  // An unknown name or type yields null rather than an error, so callers can test the result.
  // EventInfo is a type with no entry of its own.
  EXPECT_EQ(RecordRegistry::Find("NoSuchRecord"), nullptr);
  EXPECT_EQ(RecordRegistry::Find(typeid(EventInfo)), nullptr);
}

// Here the values count as well as the names, so the reader's text is compared unstripped. A
// fillAmount of -1 can be told apart from a real fill of 0, and isLevelName starts out true.
TEST(RecordRegistry, DefaultRecordsCarryTheirStatedDefaults) {
  const std::map<std::string, std::vector<std::string>> nonZero = {
      {"UpdateScore", {"score=0", "normalScore=0", "bonusScore=0", "fillAmount=-1.000000"}},
      {"UpdateScoreUI", {"score=0", "normalScore=0", "bonusScore=0", "fillAmount=-1.000000"}},
      {"UpdateHealth", {"health=0", "fillAmount=-1.000000"}},
      {"ShowLevelName", {"level=0", "title=''", "isLevelName=true"}},
      {"SpawnNameAtPosList", {"posList", "nameList", "isShow=false", "objectsToSpawn=1", "startRankFrom=0"}},
      {"GoToHome", {"comingFrom=0", "ignoreModule=0"}},
  };
  for (const auto& [name, expected] : nonZero) {
    const RecordInfo* info = RecordRegistry::Find(name);
    ASSERT_NE(info, nullptr) << name;
    TextReader reader;
    // The record made here is a temporary that lasts until the end of the statement. That is long
    // enough, because the reader keeps strings of its own and no reference into the record.
    if (info->bus == G)
      info->readGameFields(*info->makeGameRecord(), reader);
    else
      info->readUIFields(*info->makeUIRecord(), reader);
    EXPECT_EQ(reader.fields, expected) << name;
  }
}

// Sets every int field to 42 and every string to "set"; leaves the others.
class Setter final : public FieldVisitor {
 public:
  void Field(std::string_view, int& v) override { v = 42; }
  // A 64-bit integer has its own overload and is not treated as an int, so such a field keeps its
  // default. The same goes for the other empty overrides.
  void Field(std::string_view, std::int64_t&) override {}
  void Field(std::string_view, float&) override {}
  void Field(std::string_view, bool&) override {}
  void Field(std::string_view, std::string& v) override { v = "set"; }
  void Field(std::string_view, engine::Vec3&) override {}
  void Field(std::string_view, engine::GameObject*&) override {}
  void Field(std::string_view, const WorldData*&) override {}
  void Field(std::string_view, const std::vector<engine::Vec3>*&) override {}
  void Field(std::string_view, std::vector<engine::Vec3>&) override {}
  void Field(std::string_view, std::vector<std::string>&) override {}
  void Field(std::string_view, std::vector<int>&) override {}
  void Field(std::string_view, const UnlockedWorldsTable*&) override {}
  void Field(std::string_view, DialogData&) override {}
  void Field(std::string_view, const MyAllRemoteConfigData*&) override {}
};

// Writes down what arrives, in order of arrival. Title and level are joined without a separator,
// so "set" and 42 become "set42".
class Catcher : public engine::Component {
 public:
  void OnLevelName(const ShowLevelName& r) { heard.push_back(r.title + std::to_string(r.level)); }
  void OnLevel(const UpdateLevel& r) { heard.push_back(std::to_string(r.level)); }
  std::vector<std::string> heard;
};

// Follows the whole path by name: find the entry, build the record, change its fields through the
// visitor, fire it on its bus. The test never names the record's class when building or firing, so
// the entry has to restore it for the handler.
TEST(RecordRegistry, RecordsBuiltByNameReachTheHandlersOfTheirClass) {
  EventManager bus;
  UIEventManager uiBus;
  Catcher catcher;
  // Registration gets just the handler and the object, so the record class it listens for follows
  // from the handler's parameter type.
  bus.RegisterListener<&Catcher::OnLevel>(&catcher);
  uiBus.RegisterListener<&Catcher::OnLevelName>(&catcher);
  Setter setter;

  const RecordInfo* level = RecordRegistry::Find("UpdateLevel");
  auto gameRecord = level->makeGameRecord();
  // The fields must be set before firing, as the handler copies the values out during the call. A
  // 42 in the result shows that the changed record was delivered and not a fresh default one.
  level->visitGameFields(*gameRecord, setter);
  level->FireOn(bus, *gameRecord);

  const RecordInfo* levelName = RecordRegistry::Find("ShowLevelName");
  auto uiRecord = levelName->makeUIRecord();
  levelName->visitUIFields(*uiRecord, setter);
  levelName->FireOn(uiBus, *uiRecord);

  // Two entries in this order mean that each handler ran once and neither heard the other's
  // record. No frame is run before this check, so delivery has to happen inside FireOn.
  EXPECT_EQ(catcher.heard, (std::vector<std::string>{"42", "set42"}));
}

}  // namespace
}  // namespace game
