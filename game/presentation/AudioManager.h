#pragma once
// Every sound of the game: short effects played in answer to records on both
// buses (there is no music). One lives on its own object of the game scene for the
// app's lifetime; scene assembly gives it the app's audio device and the clips.
// While UiUpdatedStaticValues::isMute is set nothing new starts; effects already
// sounding finish.

#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Component.h"

namespace game {

class Collectable2Collected;
class Collectable3Collected;
class Collectable4Collected;
class Collectable5Collected;
class CollectableCollected;
class EnemyHit;
class GameOpened;
class GameOverUI;
class GoToHome;
class NewAchievement;
class NewAreaReached;
class ShowGameMessage;
class StartNewGame;

class EventManager;
class UIEventManager;

// One effect as the scene sets it up. Playing uses only `clip` and `source`: the
// other fields are carried for the scene's sake but not applied, so every effect
// plays at its source's full volume and normal pitch.
struct Sound {
  const engine::AudioClip* clip = nullptr;  // owned by scene assembly
  float volume = 0.75f;
  float volumeVariance = 0.1f;
  float pitch = 1.0f;
  float pitchVariance = 0.1f;
  bool loop = false;
  std::string mixerGroup;                 // empty: none (the device has a single mix)
  engine::AudioSource* source = nullptr;  // made by the manager when it is created; not editable
};

class AudioManager final : public engine::Component {
 public:
  // Editor-set: indexed by Constants::SoundIds, so it holds at least 9 entries.
  std::vector<Sound> sounds;

  AudioManager(engine::AudioDevice& device, std::vector<Sound> sounds);

  // Entries with default settings, one per clip in order (clip i plays for sound id i).
  [[nodiscard]] static std::vector<Sound> SoundsFor(std::span<const engine::AudioClip> clips);

  // Gives every entry its own audio source on this object, in order.
  void Awake() override;
  // Registers the handlers on the first activation; they stay for the app's lifetime.
  void OnEnable() override;

  // Plays sounds[id] once as a one-shot, overlapping anything sounding; nothing
  // while muted, and nothing for an id without an entry or a clip.
  void Play(int id);

  // Handlers, one per record heard; each only plays its sound.
  void OnEnemyHit(const EnemyHit& record);
  void OnCollectableCollected(const CollectableCollected& record);
  void OnCollectable2Collected(const Collectable2Collected& record);
  void OnCollectable3Collected(const Collectable3Collected& record);
  void OnCollectable4Collected(const Collectable4Collected& record);
  void OnCollectable5Collected(const Collectable5Collected& record);
  void OnNewAreaReached(const NewAreaReached& record);
  void OnGameOverUI(const GameOverUI& record);
  void OnShowGameMessage(const ShowGameMessage& record);
  void OnGoToHome(const GoToHome& record);
  void OnStartNewGame(const StartNewGame& record);
  void OnGameOpened(const GameOpened& record);
  void OnNewAchievement(const NewAchievement& record);

 private:
  engine::AudioDevice* device;
  EventManager* eventManager = nullptr;
  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;
};

}  // namespace game
