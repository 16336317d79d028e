/*
 * Checks how the two event buses deliver records: in what order, to whom, and what happens when
 * handlers change the bus, fire again, throw or are destroyed. Most tests register Hearer
 * components that write to a shared log, fire records and compare the log with the expected lines,
 * so a single comparison covers both who was called and in which order. A Hearer can also run an
 * action while it handles a record, which is how the tests act on a bus in the middle of a firing.
 * The last test adds an observer that writes to the same log, so its place relative to the
 * handlers is visible too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/core/records/RecordRegistry.h"
#include "game/core/records/UIEvents.h"

namespace game {
namespace {

using Log = std::vector<std::string>;

// A component whose handlers write "<name>:<what>" to a shared log and may run an
// extra action while handling, to act on the bus from inside a firing.
class Hearer : public engine::Component {
 public:
  Hearer(Log& log, std::string name) : log(log), name(std::move(name)) {}

  // The log line is written before the action runs, so a handler's own entry comes ahead of
  // whatever its action causes.
  void OnScore(const UpdateScore& r) {
    log.push_back(name + ":score" + std::to_string(r.score));
    if (during) during();
  }
  void OnLevel(const UpdateLevel& r) { log.push_back(name + ":level" + std::to_string(r.level)); }
  void OnAnyGameRecord(const EventInfo&) { log.push_back(name + ":base"); }
  void OnMessage(const ShowGameMessage& r) {
    log.push_back(name + ":" + r.messageToDisplay);
    if (during) during();
  }

  // Empty unless a test sets it, hence the check before each call. It may fire, register,
  // unregister or throw, and it runs on every call of the handler, so tests that want it once
  // guard it with a flag.
  std::function<void()> during;

 private:
  // Held by reference and shared between hearers, so the log has to outlive them; the tests
  // declare it first.
  Log& log;
  std::string name;
};

UpdateScore Score(int score) {
  UpdateScore r;
  r.score = score;
  return r;
}

TEST(EventBus, DuplicatesRunInOrderAndUnregisterRemovesTheEarliest) {
  Log log;
  EventManager bus;
  Hearer a(log, "A"), b(log, "B");
  EXPECT_FALSE(bus.HasTable());
  bus.RegisterListener<&Hearer::OnScore>(&a);
  bus.RegisterListener<&Hearer::OnScore>(&b);
  bus.RegisterListener<&Hearer::OnScore>(&a);
  EXPECT_TRUE(bus.HasEntry<UpdateScore>());
  EXPECT_FALSE(bus.HasEntry<UpdateLevel>());

  const std::vector<Log> expected = {
      {"A:score1", "B:score1", "A:score1"},  // registered twice: runs twice, where appended
      {"B:score2", "A:score2"},              // the earliest registration went
      {"B:score3"},                          // the second one went
      {"B:score4"},                          // a third removal finds nothing
  };
  // One registration is removed after each round. The list goes from A, B, A to B, A and then to
  // B; from there on the removal of A changes nothing.
  for (int round = 0; round < 4; ++round) {
    log.clear();
    bus.FireEvent(Score(round + 1));
    EXPECT_EQ(log, expected[round]) << "round " << round;
    bus.UnRegisterListener<&Hearer::OnScore>(&a);
  }
  // The same object's other handler is another identity.
  bus.RegisterListener<&Hearer::OnLevel>(&b);
  // Removal matches the object together with the handler, so OnLevel on the same hearer stays
  // registered.
  bus.UnRegisterListener<&Hearer::OnScore>(&b);
  log.clear();
  bus.FireEvent(UpdateLevel{});
  bus.FireEvent(Score(5));
  EXPECT_EQ(log, (Log{"B:level0"}));
  EXPECT_TRUE(bus.HasEntry<UpdateScore>()) << "entries stay when their list empties";
}

// OnAnyGameRecord takes the base class and is registered under it. A derived record is not passed
// up to it: UpdateScore reaches OnScore alone, and UpdateHealth reaches nobody.
TEST(EventBus, DeliveryIsByExactRunTimeClassOnEitherPath) {
  Log log;
  EventManager bus;
  UIEventManager uiBus;
  Hearer h(log, "H");
  bus.RegisterListener<&Hearer::OnAnyGameRecord>(&h);
  bus.RegisterListener<&Hearer::OnScore>(&h);

  bus.FireEvent(Score(7));
  bus.FireEvent(UpdateHealth{});
  EXPECT_EQ(log, (Log{"H:score7"}));

  log.clear();
  bus.FireEvent(EventInfo{});
  EXPECT_EQ(log, (Log{"H:base"}));

  // The UI bus keeps its own table.
  log.clear();
  uiBus.RegisterListener<&Hearer::OnMessage>(&h);
  ShowGameMessage message;
  message.messageToDisplay = "hi";
  uiBus.FireEvent(message);
  bus.FireEvent(Score(1));
  EXPECT_EQ(log, (Log{"H:hi", "H:score1"}));
}

// Covers two different empty cases: a bus with no table yet, and a bus whose table has no entry
// for the class fired.
TEST(EventBus, FiringWithNothingRegisteredIsQuiet) {
  EventManager bus;
  bus.FireEvent(Score(1));
  bus.FireEvent(UpdateLevel{});
  EXPECT_FALSE(bus.HasTable()) << "firing does not create the table";
  Log log;
  Hearer h(log, "H");
  bus.RegisterListener<&Hearer::OnLevel>(&h);
  bus.FireEvent(Score(1));  // a class with no entry on a bus that has a table
  EXPECT_TRUE(log.empty());
}

// The new listener joins the list while it is being walked, but the running firing does not reach
// it.
TEST(EventBus, ListenerAddedDuringAFiringHearsOnlyTheNextOne) {
  Log log;
  EventManager bus;
  Hearer a(log, "A"), late(log, "Late");
  bool added = false;
  a.during = [&] {
    // The action runs again in the second firing; without the flag Late would be registered twice.
    if (!added) bus.RegisterListener<&Hearer::OnScore>(&late);
    added = true;
  };
  bus.RegisterListener<&Hearer::OnScore>(&a);
  bus.FireEvent(Score(1));
  EXPECT_EQ(log, (Log{"A:score1"}));
  log.clear();
  bus.FireEvent(Score(2));
  EXPECT_EQ(log, (Log{"A:score2", "Late:score2"}));
}

TEST(EventBus, NestedFiringsAreDeliveredDepthFirst) {
  Log log;
  EventManager bus;
  Hearer first(log, "1"), second(log, "2"), l1(log, "L1"), l2(log, "L2");
  bool nested = false;
  first.during = [&] {
    // Score(9) calls this same handler again, so without the flag the action would recurse without
    // end.
    if (nested) return;
    nested = true;
    bus.FireEvent(UpdateLevel{});
    bus.FireEvent(Score(9));  // the list being fired, fired again from inside
  };
  bus.RegisterListener<&Hearer::OnScore>(&first);
  bus.RegisterListener<&Hearer::OnScore>(&second);
  bus.RegisterListener<&Hearer::OnLevel>(&l1);
  bus.RegisterListener<&Hearer::OnLevel>(&l2);
  bus.FireEvent(Score(1));
  // Both nested firings finish before the outer one goes on, so 2:score1 comes last although
  // Score(1) was fired first.
  EXPECT_EQ(log, (Log{"1:score1", "L1:level0", "L2:level0", "1:score9", "2:score9", "2:score1"}));
}

// The exception passes through FireEvent to the caller, and listeners after the thrower are not
// called for that record.
TEST(EventBus, ThrowingHandlerEndsTheFiringAndTheBusStillWorks) {
  Log log;
  EventManager bus;
  Hearer a(log, "A"), thrower(log, "T"), c(log, "C");
  thrower.during = [] { throw std::runtime_error("handler failed"); };
  bus.RegisterListener<&Hearer::OnScore>(&a);
  bus.RegisterListener<&Hearer::OnScore>(&thrower);
  bus.RegisterListener<&Hearer::OnScore>(&c);
  EXPECT_THROW(bus.FireEvent(Score(1)), std::runtime_error);
  EXPECT_EQ(log, (Log{"A:score1", "T:score1"}));

  // The failed firing left no firing open: removal and later firings behave.
  bus.UnRegisterListener<&Hearer::OnScore>(&thrower);
  log.clear();
  bus.FireEvent(Score(2));
  EXPECT_EQ(log, (Log{"A:score2", "C:score2"}));
}

// Each case removes one listener from inside another's call. One that has not had its turn is
// skipped at once, as in the case where 0 removes 2. Removing one that already ran must not shift
// the walk: when 2 removes 0, all three are still logged.
TEST(EventBus, RemovalDuringAFiringSkipsNobodyElse) {
  struct Case {
    const char* what;
    int remover;  // index of the listener that removes
    int removed;  // index of the listener it removes
    Log firstFiring;
    Log nextFiring;
  };
  const Case cases[] = {
      {"itself", 1, 1, {"0:score1", "1:score1", "2:score1"}, {"0:score2", "2:score2"}},
      {"a later one", 0, 2, {"0:score1", "1:score1"}, {"0:score2", "1:score2"}},
      {"an earlier one", 2, 0, {"0:score1", "1:score1", "2:score1"}, {"1:score2", "2:score2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    EventManager bus;
    Hearer h0(log, "0"), h1(log, "1"), h2(log, "2");
    Hearer* hearers[] = {&h0, &h1, &h2};
    bool done = false;
    hearers[c.remover]->during = [&] {
      // Without the flag the action would repeat the removal in the second firing, as the remover
      // may still be registered then.
      if (!done) bus.UnRegisterListener<&Hearer::OnScore>(hearers[c.removed]);
      done = true;
    };
    for (Hearer* h : hearers) bus.RegisterListener<&Hearer::OnScore>(h);
    bus.FireEvent(Score(1));
    EXPECT_EQ(log, c.firstFiring);
    log.clear();
    bus.FireEvent(Score(2));
    EXPECT_EQ(log, c.nextFiring);
  }
}

// Four registrations tell identity from owner: a method on each component, a closure owned by the
// component to be destroyed, and a closure without an owner. The end of the owner takes its method
// and its closure off the bus.
TEST(EventBus, HandlersOfDestroyedComponentsAreNeverCalled) {
  Log log;
  engine::Scene scene;
  auto& busObject = scene.CreateObject("Buses");
  auto& bus = busObject.AddComponent<EventManager>();
  auto& keeper = scene.CreateObject("Keeper").AddComponent<Hearer>(log, "K");
  auto& goner = scene.CreateObject("Goner").AddComponent<Hearer>(log, "G");
  bus.RegisterListener<&Hearer::OnScore>(&goner);
  bus.RegisterListener<&Hearer::OnScore>(&keeper);
  bus.RegisterListener<UpdateScore>(&goner, &goner, [&](const UpdateScore&) { log.push_back("closure"); });
  // With a null owner nothing ties this closure to a component's life. The address of the log
  // serves purely as the identity for removing it later.
  bus.RegisterListener<UpdateScore>(&log, nullptr, [&](const UpdateScore&) { log.push_back("free"); });

  scene.Destroy(goner.GetGameObject());
  bus.FireEvent(Score(1));
  EXPECT_EQ(log, (Log{"G:score1", "K:score1", "closure", "free"})) << "destruction waits for the frame end";

  // Running a frame carries out the pending destruction, so the next firing finds the two
  // registrations of the destroyed component gone.
  scene.RunFrame(0.02f);
  log.clear();
  bus.FireEvent(Score(2));
  EXPECT_EQ(log, (Log{"K:score2", "free"}));

  // Ownerless closures are removed by their identity.
  bus.UnRegisterListener<UpdateScore>(&log);
  log.clear();
  bus.FireEvent(Score(3));
  EXPECT_EQ(log, (Log{"K:score3"}));
}

TEST(EventBus, LookUpRemembersTheActiveBusAndFindsAnotherWhenItIsDestroyed) {
  {
    // In a scope of its own, so this scene is gone before the next one is created; the look-ups
    // take no scene argument.
    engine::Scene empty;
    EXPECT_EQ(EventManager::GetEventManager(), nullptr);
    EXPECT_EQ(UIEventManager::GetUIEventManager(), nullptr);
  }
  engine::Scene scene;
  auto& spareObject = scene.CreateObject("SpareBuses");
  auto& spare = spareObject.AddComponent<EventManager>();
  auto& spareUi = spareObject.AddComponent<UIEventManager>();
  auto& mainObject = scene.CreateObject("Buses");
  auto& main = mainObject.AddComponent<EventManager>();
  auto& mainUi = mainObject.AddComponent<UIEventManager>();
  // The spare was created first, so a plain search in creation order could have returned it
  // instead.
  EXPECT_EQ(EventManager::GetEventManager(), &main) << "the bus made itself the one in use when activated";
  EXPECT_EQ(UIEventManager::GetUIEventManager(), &mainUi);

  scene.Destroy(mainObject);
  scene.RunFrame(0.02f);
  EXPECT_EQ(EventManager::GetEventManager(), &spare);
  EXPECT_EQ(UIEventManager::GetUIEventManager(), &spareUi);

  // Remembered: found again without searching, even once it is no longer the first.
  auto& later = scene.CreateObject("Later", nullptr, false).AddComponent<EventManager>();
  // An inactive bus does not take over; the switch comes with its activation below.
  EXPECT_EQ(EventManager::GetEventManager(), &spare);
  later.GetGameObject().SetActive(true);
  EXPECT_EQ(EventManager::GetEventManager(), &later);
}

// Records every observed firing as "<bus>:<record>@<depth>" in the same log as the
// handlers, so the order against them shows.
class TraceObserver final : public FireObserver {
 public:
  // The observer is registered for both buses at once and taken off in the destructor, so that no
  // pointer to a dead object stays behind. Passing nullptr clears whatever observer is set, so two
  // of these must not overlap.
  explicit TraceObserver(Log& log) : log(log) { EventBusBase::SetFireObserver(this); }
  ~TraceObserver() override { EventBusBase::SetFireObserver(nullptr); }

  void OnFire(const std::type_info& type, const EventInfo&, int depth) override { Note("game", type, depth); }
  void OnFire(const std::type_info& type, const UIEventInfo&, int depth) override { Note("ui", type, depth); }

 private:
  void Note(const char* bus, const std::type_info& type, int depth) {
    const RecordInfo* info = RecordRegistry::Find(type);
    // A type that the registry does not know is logged as "?" instead of dereferencing a null
    // entry.
    log.push_back(std::string(bus) + ":" + std::string(info ? info->name : "?") + "@" +
                  std::to_string(depth));
  }
  Log& log;
};

TEST(EventBus, ObserverSeesEveryFiringFirstWithItsDepthAcrossBothBuses) {
  Log log;
  EventManager bus;
  UIEventManager uiBus;
  Hearer h(log, "H");
  bool fail = false;
  // Builds a chain across the buses: OnScore fires a UI message, whose hearer fires UpdateLevel on
  // the game bus. Depth is counted over both buses together, so the three firings are seen at 0, 1
  // and 2.
  h.during = [&] {
    if (fail) throw std::runtime_error("handler failed");
    ShowGameMessage message;
    message.messageToDisplay = "msg";
    uiBus.FireEvent(message);
  };
  Hearer ui(log, "U");
  ui.during = [&] { bus.FireEvent(UpdateLevel{}); };
  bus.RegisterListener<&Hearer::OnScore>(&h);
  uiBus.RegisterListener<&Hearer::OnMessage>(&ui);

  TraceObserver observer(log);
  bus.FireEvent(Score(1));
  EXPECT_EQ(log,
            (Log{"game:UpdateScore@0", "H:score1", "ui:ShowGameMessage@1", "U:msg", "game:UpdateLevel@2"}));

  // Depth survives a handler's failure; a firing nobody hears is still observed.
  fail = true;
  EXPECT_THROW(bus.FireEvent(Score(2)), std::runtime_error);
  log.clear();
  // Seen at depth 0, which proves that the count went back down when the exception left the
  // previous firing. No listener is registered for UpdateHealth, so the observer's line stands
  // alone.
  bus.FireEvent(UpdateHealth{});
  EXPECT_EQ(log, (Log{"game:UpdateHealth@0"}));
}

}  // namespace
}  // namespace game
