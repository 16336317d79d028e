/*
 * Turns records from the two event buses into one-shot sound effects. Awake gives each entry of
 * sounds its audio source, OnEnable subscribes the handlers, and each handler passes a fixed id to
 * Play, which uses it as an index into sounds. The order of the entries therefore decides which
 * effect is heard. Until Awake has run the entries have no source from this class, and Play skips
 * any entry without one.
 */
#include "game/presentation/AudioManager.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <utility>

#include "engine/runtime/GameObject.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace game {

namespace {
// Used only for the warning in Awake; Play tests against the real size of sounds.
constexpr std::size_t kSoundIdCount = 9;  // ids 0..8
}

// The device is kept as a pointer and not owned, so it must outlive this component.
AudioManager::AudioManager(engine::AudioDevice& device, std::vector<Sound> sounds)
    : sounds(std::move(sounds)), device(&device) {}

std::vector<Sound> AudioManager::SoundsFor(std::span<const engine::AudioClip> clips) {
  std::vector<Sound> entries(clips.size());
  // Stores the address of each clip, so the span's storage must stay in place for as long as the
  // entries are used.
  for (std::size_t i = 0; i < clips.size(); ++i) entries[i].clip = &clips[i];
  return entries;
}

void AudioManager::Awake() {
  // A short list is no reason to stop: with seven entries ids 0 to 6 still play, and 7 and 8 are
  // silent.
  if (sounds.size() < kSoundIdCount)
    spdlog::warn("AudioManager has {} sounds for the {} sound ids; the missing ones stay silent",
                 sounds.size(), kSoundIdCount);
  for (Sound& sound : sounds) {
    // Entries without a clip get a source too. An entry added to sounds after this loop has none
    // and stays silent.
    engine::AudioSource& source = GetGameObject().AddComponent<engine::AudioSource>(*device);
    source.clip = sound.clip;
    sound.source = &source;
    // Readied now, so that the first play of each sound does not allocate.
    if (sound.clip) device->Prepare(*sound.clip);
  }
}

void AudioManager::OnEnable() {
  eventManager = EventManager::GetEventManager();
  uiEventManager = UIEventManager::GetUIEventManager();
  // Keeps a later activation from registering the same handlers again.
  if (isAlreadyRegistered) return;
  // Nothing is registered unless both buses exist, and the flag stays false, so the next
  // activation tries again.
  if (!eventManager || !uiEventManager) {
    spdlog::error("AudioManager needs both event buses in the scene; the game stays silent");
    return;
  }
  isAlreadyRegistered = true;
  eventManager->RegisterListener<&AudioManager::OnEnemyHit>(this);
  eventManager->RegisterListener<&AudioManager::OnCollectableCollected>(this);
  eventManager->RegisterListener<&AudioManager::OnCollectable2Collected>(this);
  eventManager->RegisterListener<&AudioManager::OnCollectable3Collected>(this);
  eventManager->RegisterListener<&AudioManager::OnCollectable4Collected>(this);
  eventManager->RegisterListener<&AudioManager::OnCollectable5Collected>(this);
  eventManager->RegisterListener<&AudioManager::OnNewAreaReached>(this);
  uiEventManager->RegisterListener<&AudioManager::OnGameOverUI>(this);
  uiEventManager->RegisterListener<&AudioManager::OnShowGameMessage>(this);
  uiEventManager->RegisterListener<&AudioManager::OnGoToHome>(this);
  uiEventManager->RegisterListener<&AudioManager::OnStartNewGame>(this);
  uiEventManager->RegisterListener<&AudioManager::OnGameOpened>(this);
  uiEventManager->RegisterListener<&AudioManager::OnNewAchievement>(this);
}

void AudioManager::Play(int id) {
  // Tested on every call, so a change of the setting applies from the next effect.
  if (UiUpdatedStaticValues::isMute) return;
  // Bad scene data (a missing entry or clip) is reported once, at Awake; here it is
  // just silence.
  if (id < 0 || static_cast<std::size_t>(id) >= sounds.size()) return;
  // The id is now within 0 to size - 1, so the cast keeps its value.
  const Sound& sound = sounds[static_cast<std::size_t>(id)];
  if (sound.clip && sound.source) sound.source->PlayOneShot(*sound.clip);
}

void AudioManager::OnEnemyHit(const EnemyHit&) { Play(Constants::SoundIds::ENEMY_HIT); }
void AudioManager::OnCollectableCollected(const CollectableCollected&) { Play(Constants::SoundIds::COLL1); }
// Shares its sound with the third collectable.
void AudioManager::OnCollectable2Collected(const Collectable2Collected&) {
  Play(Constants::SoundIds::COLL23);
}
void AudioManager::OnCollectable3Collected(const Collectable3Collected&) {
  Play(Constants::SoundIds::COLL23);
}
void AudioManager::OnCollectable4Collected(const Collectable4Collected&) { Play(Constants::SoundIds::COLL4); }
void AudioManager::OnCollectable5Collected(const Collectable5Collected&) { Play(Constants::SoundIds::COLL5); }
void AudioManager::OnNewAreaReached(const NewAreaReached&) { Play(Constants::SoundIds::NEW_AREA); }
void AudioManager::OnGameOverUI(const GameOverUI&) { Play(Constants::SoundIds::GAME_OVER); }
void AudioManager::OnShowGameMessage(const ShowGameMessage&) { Play(Constants::SoundIds::ALERT); }
void AudioManager::OnGoToHome(const GoToHome&) { Play(Constants::SoundIds::HOME); }
// Starting a game and opening the game both reuse the sound for a new area.
void AudioManager::OnStartNewGame(const StartNewGame&) { Play(Constants::SoundIds::NEW_AREA); }
void AudioManager::OnGameOpened(const GameOpened&) { Play(Constants::SoundIds::NEW_AREA); }
void AudioManager::OnNewAchievement(const NewAchievement&) { Play(Constants::SoundIds::NEW_BEST); }

}  // namespace game
