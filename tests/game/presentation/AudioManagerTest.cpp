/*
 * Fires game and UI records on the two buses and checks which clips the audio manager plays,
 * reading them back from the null device's log. No test here runs a frame, so a sound has to be
 * played while FireEvent is still running to be counted. Clips are told apart by address, not by
 * name, which ties the tests to the vector that holds them. The mute flag is process-wide state,
 * so a test that sets it must restore it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/NullAudioDevice.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/presentation/AudioManager.h"

namespace {

using engine::AudioClip;

// Puts the process-wide mute switch back after a test.
struct MuteGuard {
  // Being a destructor, this also runs when a test leaves early. It writes false instead of a
  // saved value, so it relies on sound being on between tests.
  ~MuteGuard() { game::UiUpdatedStaticValues::isMute = false; }
};

// Both buses and an audio manager with nine distinct clips on the null device,
// wired as scene assembly does.
class AudioScene {
 public:
  AudioScene() {
    // All nine clips must be in place before SoundsFor runs: the manager's entries point into this
    // vector, and a later push_back could move the elements and leave those pointers dangling.
    for (int id = 0; id < 9; ++id) clips.push_back({.name = "sound" + std::to_string(id), .samples = {1}});
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    ui = &scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
    manager = &scene.CreateObject("AudioManager")
                   .AddComponent<game::AudioManager>(device, game::AudioManager::SoundsFor(clips));
  }

  // The ids played so far, in order.
  [[nodiscard]] std::vector<int> PlayedIds() const {
    std::vector<int> ids;
    // The id is the clip's distance from the start of the vector, so a played clip at &clips[4]
    // yields 4. The subtraction is valid only for clips that live in this vector.
    for (const auto& played : device.PlayedClips())
      ids.push_back(static_cast<int>(played.clip - clips.data()));
    return ids;
  }

  engine::Scene scene;
  engine::NullAudioDevice device;
  std::vector<AudioClip> clips;
  game::EventManager* bus = nullptr;
  game::UIEventManager* ui = nullptr;
  game::AudioManager* manager = nullptr;
};

TEST(AudioManager, EveryRecordPlaysItsSoundOnceAtFullVolume) {
  using Ids = game::Constants::SoundIds;
  struct Case {
    std::string record;
    std::function<void(AudioScene&)> fire;
    int id;
  };
  // Several records share an id, so a row proves which clip plays but not that it is unique to the
  // record.
  const Case cases[] = {
      {"EnemyHit", [](AudioScene& s) { s.bus->FireEvent(game::EnemyHit{}); }, Ids::ENEMY_HIT},
      {"CollectableCollected", [](AudioScene& s) { s.bus->FireEvent(game::CollectableCollected{}); },
       Ids::COLL1},
      {"Collectable2Collected", [](AudioScene& s) { s.bus->FireEvent(game::Collectable2Collected{}); },
       Ids::COLL23},
      {"Collectable3Collected", [](AudioScene& s) { s.bus->FireEvent(game::Collectable3Collected{}); },
       Ids::COLL23},
      {"Collectable4Collected", [](AudioScene& s) { s.bus->FireEvent(game::Collectable4Collected{}); },
       Ids::COLL4},
      {"Collectable5Collected", [](AudioScene& s) { s.bus->FireEvent(game::Collectable5Collected{}); },
       Ids::COLL5},
      {"NewAreaReached", [](AudioScene& s) { s.bus->FireEvent(game::NewAreaReached{}); }, Ids::NEW_AREA},
      {"GameOverUI", [](AudioScene& s) { s.ui->FireEvent(game::GameOverUI{}); }, Ids::GAME_OVER},
      {"ShowGameMessage",
       [](AudioScene& s) { s.ui->FireEvent(game::ShowGameMessage{.messageToDisplay = "x"}); }, Ids::ALERT},
      {"GoToHome", [](AudioScene& s) { s.ui->FireEvent(game::GoToHome{}); }, Ids::HOME},
      {"StartNewGame", [](AudioScene& s) { s.ui->FireEvent(game::StartNewGame{}); }, Ids::NEW_AREA},
      {"GameOpened", [](AudioScene& s) { s.ui->FireEvent(game::GameOpened{}); }, Ids::NEW_AREA},
      {"NewAchievement", [](AudioScene& s) { s.ui->FireEvent(game::NewAchievement{}); }, Ids::NEW_BEST},
  };
  for (const Case& c : cases) {
    // A new scene for each row keeps the device's log free of sounds from earlier rows.
    AudioScene s;
    c.fire(s);
    SCOPED_TRACE(c.record);
    // Comparing the whole list catches a wrong clip, a missing one and a second play alike.
    EXPECT_EQ(s.PlayedIds(), std::vector<int>{c.id});
    // Stops the test before the index below could read an empty log.
    ASSERT_EQ(s.device.PlayCount(), 1u);
    // The entry's volume (0.75) is carried, not applied: the source plays at full volume.
    EXPECT_FLOAT_EQ(s.device.PlayedClips()[0].volume, 1.0f);
  }
  // Going home and reaching a new area play the very same clip.
  EXPECT_EQ(Ids::HOME, Ids::NEW_AREA);
}

TEST(AudioManager, EachEntryGetsItsOwnSourceWithItsClip) {
  AudioScene s;
  ASSERT_EQ(s.manager->sounds.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    const game::Sound& sound = s.manager->sounds[i];
    ASSERT_NE(sound.source, nullptr);
    // The source must refer to the very clip in the scene's vector; PlayedIds could not work out
    // an id from a copy.
    EXPECT_EQ(sound.source->clip, &s.clips[i]);
    EXPECT_EQ(&sound.source->GetGameObject(), &s.manager->GetGameObject());
    EXPECT_FLOAT_EQ(sound.volume, 0.75f);
    EXPECT_FLOAT_EQ(sound.pitchVariance, 0.1f);
    // Compares with the earlier entries only, which still covers all 36 pairs of the nine sources.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(sound.source, s.manager->sounds[j].source);
  }
}

TEST(AudioManager, MuteSilencesPickUpsAndUnmutingMakesTheNextOneAudible) {
  MuteGuard guard;
  AudioScene s;
  game::UiUpdatedStaticValues::isMute = true;
  s.bus->FireEvent(game::CollectableCollected{});
  // One record from each bus, so the mute is checked on both routes into the manager.
  s.ui->FireEvent(game::GameOverUI{});
  EXPECT_EQ(s.device.PlayCount(), 0u);
  game::UiUpdatedStaticValues::isMute = false;
  s.bus->FireEvent(game::CollectableCollected{});
  // A single id shows that the sounds fired while muted were dropped, not held back until
  // unmuting.
  EXPECT_EQ(s.PlayedIds(), std::vector<int>{game::Constants::SoundIds::COLL1});
}

TEST(AudioManager, TwoPickUpsInARowBothSound) {
  AudioScene s;
  s.bus->FireEvent(game::CollectableCollected{});
  s.bus->FireEvent(game::CollectableCollected{});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(s.PlayedIds(), (std::vector<int>{1, 1}));
}

TEST(AudioManager, HandlersAreRegisteredOnceAcrossReactivations) {
  AudioScene s;
  s.manager->GetGameObject().SetActive(false);
  s.manager->GetGameObject().SetActive(true);
  // A handler registered again on reactivation would make this one hit count as two plays.
  s.bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(s.device.PlayCount(), 1u);
}

TEST(AudioManager, MissingEntriesAndClipsAreSilentNotFatal) {
  engine::Scene scene;
  engine::NullAudioDevice device;
  auto* bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
  scene.CreateObject("UIEventManager").AddComponent<game::UIEventManager>();
  const AudioClip clip{.name = "hit", .samples = {1}};
  auto& manager = scene.CreateObject("AudioManager")
                      .AddComponent<game::AudioManager>(
                          device, std::vector<game::Sound>{{.clip = &clip}, {.clip = nullptr}});
  bus->FireEvent(game::CollectableCollected{});   // entry 1 has no clip
  bus->FireEvent(game::Collectable5Collected{});  // no entry 4
  manager.Play(-1);
  EXPECT_EQ(device.PlayCount(), 0u);
  // The hit uses entry 0, the only one with a clip, and shows that the misses before it left the
  // manager working.
  bus->FireEvent(game::EnemyHit{});
  EXPECT_EQ(device.PlayCount(), 1u);
}

}  // namespace
