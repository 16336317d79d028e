/*
 * Gives each run test a live GameManager on real event buses and records what it sends, so that a
 * test can fire events and compare the answers. The constructor resets the static values, sets the
 * save folder and attaches the recorder before any manager exists, so records sent during start-up
 * are caught too. A test may write save files first, then calls Start, and only after that uses
 * the helpers that read gm.
 */
#pragma once
// A scene with the two buses and a GameManager, saves in a fresh folder, and a
// recorder of every record the run fires.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/core/records/UIEvents.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/persistence/DataManager.h"
#include "game/run/GameManager.h"

namespace runtest {

// Keeps a copy of every record of the listed classes, in firing order.
template <class... Records>
class Recorder {
 public:
  template <class T>
  void Listen(auto& bus) {
    // The handler holds this recorder's address, so the recorder must stay where it is while the
    // bus can still fire.
    bus.template RegisterListener<T>(this, nullptr, [this](const T& r) { Get<T>().push_back(r); });
  }
  template <class T>
  std::vector<T>& Get() {
    // The list is found by its type. A record class must therefore be named exactly once in
    // Records, or this does not compile.
    return std::get<std::vector<T>>(lists);
  }
  void Clear() { (Get<Records>().clear(), ...); }

 private:
  std::tuple<std::vector<Records>...> lists;
};

struct RunFixture : ::testing::Test {
  std::filesystem::path folder;
  engine::Scene scene{7};
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  game::GameManager* gm = nullptr;
  // Each class listed here also needs its Listen call in the constructor, on the bus that carries
  // it; without one its list stays empty. UpdateScoreUI and SetComboScoreToUI travel on the game
  // bus despite their names.
  Recorder<game::UpdateScore, game::UpdateScoreUI, game::SetComboScoreToUI, game::UpdateHealth,
           game::TargetScoreIsAchieved, game::UpdateLevel, game::ContinuePlaying,
           game::EnableInvulnerablility, game::DiskDataFetchOperationCompleted,
           game::CollectableNextAppearance, game::GameOverUI, game::ShowGameMessage,
           game::UpdateBestScoreAndLevel, game::StartOrLoadGameFromGameManager>
      seen;

  RunFixture() {
    // Static values outlive a test, so what the previous one left is cleared first.
    game::UiUpdatedStaticValues::ResetToInitialValues();
    folder = std::filesystem::temp_directory_path() /
             ("fernhollow-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The process id and the counter keep folders apart, but an id can come round again, so a
    // leftover folder is emptied.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    game::DataManager::SetPersistentDataPath(folder);
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    seen.Listen<game::UpdateScore>(*bus);
    seen.Listen<game::UpdateScoreUI>(*bus);
    seen.Listen<game::SetComboScoreToUI>(*bus);
    seen.Listen<game::UpdateHealth>(*bus);
    seen.Listen<game::TargetScoreIsAchieved>(*bus);
    seen.Listen<game::UpdateLevel>(*bus);
    seen.Listen<game::ContinuePlaying>(*bus);
    seen.Listen<game::EnableInvulnerablility>(*bus);
    seen.Listen<game::DiskDataFetchOperationCompleted>(*bus);
    seen.Listen<game::CollectableNextAppearance>(*bus);
    seen.Listen<game::GameOverUI>(*ui);
    seen.Listen<game::ShowGameMessage>(*ui);
    seen.Listen<game::UpdateBestScoreAndLevel>(*ui);
    seen.Listen<game::StartOrLoadGameFromGameManager>(*bus);
  }
  ~RunFixture() override {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(folder, ignored);
  }

  // Adds the GameManager with the given editor values and starts the scene.
  game::GameManager& Start(int initialhealth = 3, int maxHealth = 5) {
    // Created inactive so that the values below are set before the manager is enabled.
    engine::GameObject& o = scene.CreateObject("GameManager", nullptr, false);
    gm = &o.AddComponent<game::GameManager>();
    gm->initialhealth = initialhealth;
    gm->maxHealth = maxHealth;
    gm->bonusForSpecial3 = 6;
    gm->comboPeriod = 1.2f;
    o.SetActive(true);
    Frame();
    return *gm;
  }
  void Frame(float dt = 0.02f) { scene.RunFrame(dt); }
  void Wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) Frame();
  }
  void Collect(engine::Vec3 at = {}) { bus->FireEvent(game::CollectableCollected{.position = at}); }
  // Collects until the area in play is complete.
  void CompleteArea() {
    // Collects until the level changes. It would not end with a level already at INT_MAX, where
    // the level stops rising.
    const int level = gm->CurrentLevel();
    while (gm->CurrentLevel() == level) Collect();
  }
  // Both records carry the world's address and not a copy, so the caller's object has to outlive
  // their use.
  void Build(const game::WorldData& world, int width) {
    bus->FireEvent(game::ReadyToReGenerateWorld{.worldData = &world, .eligibleGridX = width});
    bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = width});
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : seen.Get<game::ShowGameMessage>()) out.push_back(m.messageToDisplay);
    return out;
  }

  static inline int counter = 0;
};

}  // namespace runtest
