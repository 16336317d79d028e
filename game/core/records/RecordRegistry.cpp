/*
 * Builds one lookup table of descriptors for the records of both event buses, so code holding just
 * a record's name or runtime type can create, inspect and fire it. Describe turns each class of
 * the two lists into a RecordInfo whose function fields hide the concrete type behind the bus's
 * base class. The table is built on the first call to All or Find and is constant afterwards. A
 * caller finds an entry, makes a record through it, fills the fields through a visitor, then
 * passes the record to FireOn for the matching bus.
 */
#include "game/core/records/RecordRegistry.h"

#include <cassert>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/core/records/UIEvents.h"

namespace game {

namespace {

// An empty tag type: it carries the classes as template arguments so that DescribeAll can deduce
// them, and holds no data.
template <class... Records>
struct RecordList {};

// Adding a record class: list it here, in its bus's list.
using GameRecords = RecordList<
    FireBaseIsReady, RemoteConfigDataIsReady, AllMainObjectsAreReady, DiskDataFetchOperationCompleted,
    StartOrLoadGameFromGameManager, ReadyToReGenerateWorld, PlatFormType, ReadyToSpawnEnemies, EnemiesSpawned,
    ReadyToSpawnCarrots, RunOutOfCollectables, SpawnPlayerForLoadOrStartGame, SpawnPlayer, PlayerSpawned,
    DeActivatePlayer, NewUnlockedLevelAsPerScore, TargetScoreIsAchieved, NewAreaReached, UpdateLevel,
    TouchRegistered, FreezeInputs, UpdateLayerMask, EnableInvulnerablility, EnemyHit, PlayerDeath,
    ContinuePlaying, CollectableCollected, Collectable2Collected, Collectable3Collected,
    Collectable4Collected, Collectable5Collected, DeactivateCollectedNormalCollectable,
    CollectableNextAppearance, TimerHUDRequestFromCollectable, TimerRunning, AttachTimerBartoWorld,
    UpdateScore, UpdateScoreUI, SetComboScoreToUI, UpdateHealth, SaveCurrentProgress, ShowRainParticle,
    ShowWinterParticle, ShowFogParticle, ShowSandStormParticle, ShowGlowParticle>;
using UIRecords =
    RecordList<ShowNewScreen, GoBack, GoToHome, BackFromPreview, PrepareDialogScreen, ShowGameMessage,
               ShowGameGreenMessage, ScreenShotCaptured, GameOpened, StartGameOrLoadGame, StartNewGame,
               GameOverUI, GameOverUIClosed, UpdateBestScoreAndLevel, UpdatePlayLaterStatus, ShowLevelName,
               NewAchievement, ShowPreviewWorld, PostProcessingEffectChange, DoAuthentication,
               UserAuthenticated, ScoreUploadClicked, LeaderboardUploadSuccess, LeaderboardUploadResult,
               LoadTopScores, TopScoresUnavailable, UpdateRank, LeaderboardDataLoded, SyncScore,
               UpdateScoreAndLevelDataComingFromServer, BuildStaticWorld, SpawnNameAtPosList>;

// Hands each field to the visitor overload of its type.
template <class Visitor>
struct ToVisitor {
  Visitor& visitor;
  template <class Value>
  void operator()(std::string_view name, Value& value) const {
    visitor.Field(name, value);
  }
};

// The count is a reference because Fields receives a temporary counter and the call operator is
// const; the result must land in the caller's integer. UpdateScore makes four calls, EnemyHit
// none.
struct FieldCounter {
  int& count;
  template <class Value>
  void operator()(std::string_view, Value&) const {
    ++count;
  }
};

// R must be default-constructible, as both the probe and the make function build it without
// arguments. The base class alone decides the bus, and only that bus's four functions are
// assigned.
template <class R>
RecordInfo Describe() {
  RecordInfo info;
  info.name = R::Name;
  info.type = &typeid(R);
  R probe;
  R::Fields(probe, FieldCounter{info.fieldCount});
  if constexpr (std::is_base_of_v<EventInfo, R>) {
    info.bus = BusKind::Game;
    info.makeGameRecord = []() -> std::shared_ptr<EventInfo> { return std::make_shared<R>(); };
    // The cast gives FireEvent the concrete type again. It is unchecked, so the record must really
    // be an R.
    info.fireGameRecord = [](EventManager& bus, const EventInfo& record) {
      bus.FireEvent(static_cast<const R&>(record));
    };
    info.visitGameFields = [](EventInfo& record, FieldVisitor& visitor) {
      R::Fields(static_cast<R&>(record), ToVisitor<FieldVisitor>{visitor});
    };
    info.readGameFields = [](const EventInfo& record, FieldReader& reader) {
      R::Fields(static_cast<const R&>(record), ToVisitor<FieldReader>{reader});
    };
  } else {
    info.bus = BusKind::UI;
    info.makeUIRecord = []() -> std::shared_ptr<UIEventInfo> { return std::make_shared<R>(); };
    info.fireUIRecord = [](UIEventManager& bus, const UIEventInfo& record) {
      bus.FireEvent(static_cast<const R&>(record));
    };
    info.visitUIFields = [](UIEventInfo& record, FieldVisitor& visitor) {
      R::Fields(static_cast<R&>(record), ToVisitor<FieldVisitor>{visitor});
    };
    info.readUIFields = [](const UIEventInfo& record, FieldReader& reader) {
      R::Fields(static_cast<const R&>(record), ToVisitor<FieldReader>{reader});
    };
  }
  return info;
}

// The comma fold runs left to right, so descriptors keep the order of the list.
template <class... Records>
void DescribeAll(RecordList<Records...>, std::vector<RecordInfo>& out) {
  (out.push_back(Describe<Records>()), ...);
}

struct Table {
  std::vector<RecordInfo> records;
  std::unordered_map<std::string_view, const RecordInfo*> byName;
  std::unordered_map<std::type_index, const RecordInfo*> byType;

  Table() {
    DescribeAll(GameRecords{}, records);
    DescribeAll(UIRecords{}, records);
    // Both maps point into the vector, so it must be complete first: a later push_back could
    // reallocate it and leave the pointers dangling.
    for (const RecordInfo& info : records) {
      // A class listed twice would shadow its first entry here.
      byName.emplace(info.name, &info);
      // emplace keeps an existing key, so the first entry wins.
      byType.emplace(std::type_index(*info.type), &info);
    }
  }
};

const Table& TheTable() {
  // Built once, even with concurrent first calls, so returned pointers and spans stay valid until
  // static destruction.
  static const Table table;
  return table;
}

}  // namespace

void RecordInfo::FireOn(EventManager& eventManager, const EventInfo& record) const {
  // Checked only in builds with assertions enabled.
  assert(bus == BusKind::Game && "record of the other bus");
  fireGameRecord(eventManager, record);
}

void RecordInfo::FireOn(UIEventManager& uiEventManager, const UIEventInfo& record) const {
  assert(bus == BusKind::UI && "record of the other bus");
  fireUIRecord(uiEventManager, record);
}

// Game records come first, then UI records.
std::span<const RecordInfo> RecordRegistry::All() { return TheTable().records; }

// The match is exact and case-sensitive; an unknown name gives null.
const RecordInfo* RecordRegistry::Find(std::string_view name) {
  const auto& byName = TheTable().byName;
  const auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

// Matches the exact class only: the type of EventInfo itself gives null.
const RecordInfo* RecordRegistry::Find(const std::type_info& type) {
  const auto& byType = TheTable().byType;
  const auto it = byType.find(std::type_index(type));
  return it == byType.end() ? nullptr : it->second;
}

}  // namespace game
