// Timed special collectables: appearance marks counted in normal carrots, the
// delayed showing, the countdown, collection, expiry and saved marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ActorsTestScene.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/actors/TimedCollectableSpawner.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/state/CollectableNextAppearanceData.h"

namespace {

using actors_test::kPlayer;

// The timed kind under test and what the test heard of it.
template <int Kind>
struct TimedKindScene : actors_test::ActorsScene {
  using Spawner = game::TimedCollectableSpawner;
  using Script = game::TimedCollectableScript<Kind>;
  using Collected = typename Script::Collected;
  // Kinds 2 to 4 are told to start at this index, which leaves cells 0 to 2 free. Kind 5 is not
  // given a start index.
  static constexpr int kFirstCell = 3;

  Spawner* spawner = nullptr;
  // ReadyToSpawnCarrots carries a pointer to this vector; as a member it stays valid for the whole
  // test.
  std::vector<engine::Vec3> cells = Cells(4, 6);
  int barRequests = 0, barsAttached = 0, collected = 0;
  std::vector<game::TimerRunning> timers;

  TimedKindScene() {
    // These marks are static and outlive a scene, so they are cleared or one test would start with
    // the marks of another.
    game::CollectableNextAppearanceData::nextAppearanceCollectable2 = 0;
    game::CollectableNextAppearanceData::nextAppearanceCollectable3 = 0;
    game::CollectableNextAppearanceData::nextAppearanceCollectable4 = 0;
    game::CollectableNextAppearanceData::nextAppearanceCollectable5 = 0;
    engine::GameObject& t = scene.CreateTemplate("Special");
    t.SetTag("Collectable" + std::to_string(Kind));
    auto& script = t.AddComponent<Script>();
    script.rayLayerMask = engine::LayerMask::Of(kPlayer);
    script.durationOfAvailability = 5;
    bus->RegisterListener<game::TimerHUDRequestFromCollectable>(
        this, nullptr, [this](const game::TimerHUDRequestFromCollectable&) { ++barRequests; });
    bus->RegisterListener<game::TimerRunning>(this, nullptr,
                                              [this](const game::TimerRunning& r) { timers.push_back(r); });
    bus->RegisterListener<game::AttachTimerBartoWorld>(this, nullptr,
                                                       [this](const game::AttachTimerBartoWorld& r) {
                                                         // Instance() is asked when the record arrives, by
                                                         // which time the pool exists. A bar for any other
                                                         // object fails here.
                                                         EXPECT_EQ(r.obj, Instance());
                                                         ++barsAttached;
                                                       });
    bus->RegisterListener<Collected>(this, nullptr, [this](const Collected&) { ++collected; });
    // Kept inactive until configured: the first mark is drawn on activation from the frequency
    // range set below.
    engine::GameObject& o = scene.CreateObject("Spawner", nullptr, false);
    spawner = &o.template AddComponent<Spawner>(Kind);
    spawner->carrot = &t;
    spawner->safeNumber = 1;
    spawner->minFrequencyValue = 10;
    // The upper end is exclusive: 10 and 20 give draws from 10 to 19.
    spawner->maxFrequencyValue = 20;
    spawner->spawnDelay = 2;
    if constexpr (Kind != 5) spawner->spawnFromIndex = kFirstCell;
    o.SetActive(true);
    // Instance() reads slot 0 of the pool, so this step must come before a test uses it.
    Steps(1);  // the first frame makes the pool
    bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
  }

  engine::GameObject* Instance() const { return spawner->spawnedCarrots[0]; }
  int Published() const { return game::CollectableNextAppearanceData::OfKind(Kind); }
  // The total is set 7 above the normal count, so a spawner that compared the total with its mark
  // would appear too early and fail.
  void Carrots(int normalScore) {
    bus->FireEvent(game::UpdateScore{.score = normalScore + 7, .normalScore = normalScore});
  }
  // Adding 0.5 rounds to the nearest step. 1.9 / 0.02 may come out just under 95 in floating
  // point, and plain truncation would then lose a step.
  void Seconds(float s) { Steps(static_cast<int>(s / 0.02f + 0.5f)); }
};

// Typed suites need a fixture template that takes the type, so this one simply inherits the scene
// it is given. The base then depends on T, which is why the typed tests reach its members through
// this->.
template <class T>
struct TimedKinds : T {};
using Kinds = ::testing::Types<TimedKindScene<2>, TimedKindScene<3>, TimedKindScene<4>, TimedKindScene<5>>;
TYPED_TEST_SUITE(TimedKinds, Kinds);

TYPED_TEST(TimedKinds, AppearsAtItsMarkAfterTheDelayAndExpiresAfterItsDuration) {
  engine::GameObject* instance = this->Instance();
  EXPECT_FALSE(instance->ActiveSelf()) << "pooled instances wait hidden";
  // The list holds one mark per kind, from 2 to 5; equal values let one test body serve all four.
  this->bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {20, 20, 20, 20}});
  EXPECT_EQ(this->spawner->nextAppearanceAt, 20);
  EXPECT_EQ(this->Published(), 20);

  // The total of 40 is past the mark, but no normal carrots were counted, so this must not trigger
  // an appearance. Neither must 19, one short.
  this->bus->FireEvent(game::UpdateScore{.score = 40, .normalScore = 0, .bonusScore = 40});  // from a special
  this->Carrots(19);
  EXPECT_EQ(instance->GetTransform().Position(), engine::Vec3{});
  EXPECT_EQ(this->spawner->nextAppearanceAt, 20);

  // Reaching the mark draws the next one at once, without waiting for the showing: 20 plus a draw
  // of 10 to 19 gives 30 to 39.
  this->Carrots(20);
  const int mark = this->spawner->nextAppearanceAt;
  EXPECT_GE(mark, 30);
  EXPECT_LE(mark, 39);
  EXPECT_EQ(this->Published(), mark);
  // Moved to its cell at once, shown only after the delay.
  const engine::Vec3 p = instance->GetTransform().Position();
  EXPECT_EQ(p.y, 1.5f);
  const auto at =
      std::find_if(this->cells.begin(), this->cells.end(), [&](auto c) { return c.x == p.x && c.z == p.z; });
  ASSERT_NE(at, this->cells.end());
  if constexpr (!std::is_same_v<TypeParam, TimedKindScene<5>>) {
    EXPECT_GE(at - this->cells.begin(), TypeParam::kFirstCell) << "the first cells stay free";
  }
  // 1.9 s is just inside the 2 s delay, and the 0.2 s below carries it to 2.1 s.
  this->Seconds(1.9f);
  EXPECT_FALSE(instance->ActiveSelf());
  EXPECT_EQ(this->barRequests, 0);
  this->Seconds(0.2f);
  ASSERT_TRUE(instance->ActiveSelf());
  EXPECT_EQ(this->barRequests, 1);
  ASSERT_EQ(this->timers.size(), 1u);
  EXPECT_EQ(this->timers[0].duration, 5);
  EXPECT_EQ(this->timers[0].AttachedObject, instance);
  EXPECT_GT(this->barsAttached, 0);
  // Shown at about 2 s for 5 s, the instance is due to go at 7 s. This stops at 6.9 s, and the
  // next step ends at 7.1 s.
  this->Seconds(4.8f);
  EXPECT_TRUE(instance->ActiveSelf());
  this->Seconds(0.2f);
  EXPECT_FALSE(instance->ActiveSelf()) << "expired";
  EXPECT_EQ(this->collected, 0);
  const int bars = this->barsAttached;
  this->Seconds(1);
  EXPECT_EQ(this->barsAttached, bars) << "no bar follows a hidden instance";
}

TYPED_TEST(TimedKinds, TheCountdownIsMeasuredInGameTime) {
  this->bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {20, 20, 20, 20}});
  this->Carrots(25);
  this->scene.GetTime().SetTimeScale(0);  // the pause button
  // Frames go on running but game time stands still, so 10 s of them use up none of the 2 s delay.
  // The second pause does the same for the 5 s countdown.
  this->Seconds(10);
  EXPECT_FALSE(this->Instance()->ActiveSelf());
  this->scene.GetTime().SetTimeScale(1);
  this->Seconds(2.1f);
  EXPECT_TRUE(this->Instance()->ActiveSelf());
  this->scene.GetTime().SetTimeScale(0);
  this->Seconds(10);
  EXPECT_TRUE(this->Instance()->ActiveSelf());
}

// Each cell on offer is the player's own position, so whichever one is drawn leads to contact. Six
// entries keep the start index of 3 within the list.
TYPED_TEST(TimedKinds, ThePlayersContactCollectsOnceAndTheSpawnerHidesIt) {
  const engine::Vec3 at = this->cells[10];
  this->Player(at);
  const std::vector<engine::Vec3> onlyThere(6, at);
  this->bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &onlyThere});
  this->bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {20, 20, 20, 20}});
  this->Carrots(20);
  this->Seconds(2.2f);
  EXPECT_EQ(this->collected, 1);
  EXPECT_FALSE(this->Instance()->ActiveSelf());
  // The player is still standing there, so another second of frames would reveal a repeated
  // collection.
  this->Seconds(1);
  EXPECT_EQ(this->collected, 1);
}

TYPED_TEST(TimedKinds, AResetRedrawsTheMarkAndALoadRestoresIt) {
  const int drawn = this->spawner->nextAppearanceAt;  // drawn on activation
  EXPECT_GE(drawn, 10);
  EXPECT_LE(drawn, 19);
  EXPECT_EQ(this->Published(), drawn);
  this->bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {25, 35, 45, 55}});
  // Saved marks sit in kind order: kind 2 gives 5 + 20 = 25 and kind 5 gives 5 + 50 = 55, so
  // reading a neighbour's entry fails.
  const int saved = 5 + 10 * this->spawner->Kind();  // kind 2 reads 25, kind 5 reads 55
  EXPECT_EQ(this->spawner->nextAppearanceAt, saved);
  EXPECT_EQ(this->Published(), saved);
  // A zero entry means that no mark is saved and a new one is drawn. The draw is random, so it is
  // repeated to test the range more than once.
  for (int reset = 0; reset < 20; ++reset) {
    this->bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {0, 0, 0, 0}});
    EXPECT_GE(this->spawner->nextAppearanceAt, 10);
    EXPECT_LE(this->spawner->nextAppearanceAt, 19);
    EXPECT_EQ(this->Published(), this->spawner->nextAppearanceAt);
  }
}

TEST(TimedCollectableSpawner, OnlyKindsTwoToFiveExist) {
  for (int kind : {0, 1, 6, -2})
    EXPECT_THROW(game::TimedCollectableSpawner{kind}, std::invalid_argument) << kind;
}

using Kind2 = TimedKindScene<2>;
using Kind5 = TimedKindScene<5>;

// Drawing again while shown moves the instance without a new delay or timer. Time runs from the
// first draw: 3 s, then 3.9 s gives 6.9 s, still shown, and 7.1 s is past the expiry at 7 s.
TEST_F(Kind2, AShownInstanceDrawnAgainJumpsAtOnceAndKeepsItsCountdown) {
  bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {20, 20, 20, 20}});
  Carrots(20);
  Seconds(3);  // shown at 2 s, due to expire at 7 s
  ASSERT_TRUE(Instance()->ActiveSelf());
  // Eight copies of one far-off cell make the drawn position certain.
  const std::vector<engine::Vec3> elsewhere(8, engine::Vec3{50, 0, 50});
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &elsewhere});
  Carrots(spawner->nextAppearanceAt);
  EXPECT_EQ(Instance()->GetTransform().Position(), (engine::Vec3{50, 1.5f, 50}));
  EXPECT_TRUE(Instance()->ActiveSelf());
  Seconds(3.9f);
  EXPECT_TRUE(Instance()->ActiveSelf());
  Seconds(0.2f);
  EXPECT_FALSE(Instance()->ActiveSelf()) << "the countdown must not start again";
  EXPECT_EQ(timers.size(), 1u);
}

// A rebuild treats the two states differently: an instance on show is hidden, while one still in
// its delay keeps both its cell and its running delay.
TEST_F(Kind2, ARebuildHidesAShownInstanceButOnePendingShowsInTheNewWorldAtItsCell) {
  bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {20, 20, 20, 20}});
  Carrots(20);
  Seconds(2.5f);
  ASSERT_TRUE(Instance()->ActiveSelf());
  bus->FireEvent(game::ReadyToReGenerateWorld{.eligibleGridX = 4});
  EXPECT_FALSE(Instance()->ActiveSelf());

  Carrots(spawner->nextAppearanceAt);
  const engine::Vec3 placed = Instance()->GetTransform().Position();
  Seconds(1);
  bus->FireEvent(game::ReadyToReGenerateWorld{.eligibleGridX = 4});
  // 1 s before the rebuild and 1.1 s after it make 2.1 s, so the delay was not restarted; a
  // restart would leave the instance hidden here.
  Seconds(1.1f);
  EXPECT_TRUE(Instance()->ActiveSelf());
  EXPECT_EQ(Instance()->GetTransform().Position(), placed);
}

TEST_F(Kind5, WithoutFreeCellsNothingAppearsAndTheMarkWaits) {
  const std::vector<engine::Vec3> none;
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &none});
  // The fourth entry belongs to kind 5, so its mark is fixed at 20 and the test does not depend on
  // a random draw.
  bus->FireEvent(game::CollectableNextAppearance{.collectableNextAppearanceList = {0, 0, 0, 20}});
  Carrots(20);
  EXPECT_EQ(spawner->nextAppearanceAt, 20);
  Seconds(3);
  EXPECT_FALSE(Instance()->ActiveSelf());
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
  Carrots(21);
  // The next mark counts from the current 21 carrots, not from the old mark of 20: the lowest draw
  // of 10 gives 31.
  EXPECT_GE(spawner->nextAppearanceAt, 31);
  Seconds(2.1f);
  EXPECT_TRUE(Instance()->ActiveSelf());
}

}  // namespace
