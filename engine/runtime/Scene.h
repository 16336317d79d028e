#pragma once
// The game scene: an ordered list of root objects, its clock, its random source,
// its timed routines and the systems (tweens, input, physics, renderer) that the
// frame loop drives. One scene is "loaded" at a time; the two event-bus look-ups
// find their bus in it.
//
// Call order is scene order: objects in creation order, depth first, components
// in the order added. One frame (RunFrame):
//   input -> pending Starts -> fixed steps (one FixedUpdate pass per fixed step of
//   accumulated scaled time, none while the time scale is 0) -> Update -> timed
//   routines -> tweens -> LateUpdate -> render -> end-of-frame routines ->
//   deferred destruction.
// Destroy takes effect at the end of the frame; a destroyed object's components
// are never called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/RoutineScheduler.h"
#include "engine/runtime/Time.h"

namespace engine {

// Points in the frame where systems outside the runtime hook in.
enum class FramePhase : std::uint8_t {
  Input,      // before the pending Starts: input backends and scripts
  FixedStep,  // after each FixedUpdate pass: physics sync
  Tweens,     // after timed routines
  Render,     // after LateUpdate
  FrameEnd,   // after end-of-frame routines, before deferred destruction
};

class Scene {
 public:
  explicit Scene(std::uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the buses look in; the newest scene made loaded, until it is gone.
  [[nodiscard]] static Scene* Loaded() noexcept;
  void MakeLoaded() noexcept;

  // A new object at the end of the roots or of `parent`'s children. An object
  // made inactive here gets no callbacks until it is activated.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
  // A template tree: objects that are never called and only serve Instantiate.
  GameObject& CreateTemplate(std::string name);
  // Builds a new tree from a template (or any object): copies names, tags, layers,
  // active flags, local placement and components (via Component::Clone), then runs
  // Awake on every new component and, where active, OnEnable, all at once.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Destroys the object and its children at the end of this frame, or once
  // `delaySeconds` of scaled time have passed.
  void Destroy(GameObject& object, float delaySeconds = 0);

  // Runs one frame of `unscaledDeltaTime` seconds.
  void RunFrame(float unscaledDeltaTime);

  // Systems outside the runtime join the frame here; hooks run in the order added.
  void AddPhaseHook(FramePhase phase, std::function<void()> hook);

  // The one way a system (tweens, physics, ...) joins the scene: it becomes a service
  // that components find (Find/Get), and its HookInto(Scene&) adds the phase hooks it
  // needs. A system that may go before the scene makes its hooks check its liveness.
  template <class T>
  T& Attach(T& system) {
    Provide(system);
    system.HookInto(*this);
    return system;
  }

  // Typed services the scene's components share (tweens, input, physics...).
  template <class T>
  void Provide(T& service) {
    services[std::type_index(typeid(T))] = &service;
  }
  template <class T>
  [[nodiscard]] T* Find() const noexcept {
    const auto it = services.find(std::type_index(typeid(T)));
    return it == services.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  [[nodiscard]] T& Get() const noexcept {
    T* s = Find<T>();
    assert(s && "service not provided to the scene");
    return *s;
  }

  [[nodiscard]] Time& GetTime() noexcept { return time; }
  [[nodiscard]] const Time& GetTime() const noexcept { return time; }
  [[nodiscard]] Random& GetRandom() noexcept { return random; }
  // Randomness for looks only (camera shake, sun and thunder, weather and particle
  // placement, windmills): its own stream, seeded from the scene's seed, so effects
  // never change the course of a game, drawn or not.
  [[nodiscard]] Random& GetEffectsRandom() noexcept { return effectsRandom; }
  // Whether effects that only make pictures (particles) run at all. Headless runs turn
  // them off: nothing draws them, and the game plays the same without them.
  void SetVisualEffects(bool on) noexcept { visualEffects = on; }
  [[nodiscard]] bool VisualEffects() const noexcept { return visualEffects; }
  [[nodiscard]] RoutineScheduler& Routines() noexcept { return routines; }

  // Asks whoever runs the frames to stop after this frame (the game's quit button). The
  // scene goes on running frames if asked; ending the loop is the runner's part.
  void RequestQuit() noexcept { quitRequested = true; }
  [[nodiscard]] bool QuitRequested() const noexcept { return quitRequested; }

  [[nodiscard]] std::size_t RootCount() const noexcept { return roots.size(); }
  [[nodiscard]] GameObject& Root(std::size_t i) const noexcept { return *roots[i]; }
  // The first active object with this name, in scene order, or nullptr.
  [[nodiscard]] GameObject* FindObject(std::string_view name) const noexcept;
  // The first component of type T on an active object (scene order), or nullptr.
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const noexcept {
    for (const auto& root : roots)
      if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Every active object, in scene order (for tools and tests).
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;

  // Runs a callback on a component: an escaping exception is logged and swallowed.
  void Call(Component& component, void (Component::*callback)(), const char* what) noexcept;

  // Marks the cached call order stale; objects call it when the tree changes.
  void TreeChanged() noexcept { callOrderDirty = true; }
  // Number of objects the scene holds, templates included, not yet destroyed.
  [[nodiscard]] std::size_t ObjectCount() const noexcept { return objectCount; }

 private:
  friend class GameObject;
  enum class Pass : std::uint8_t { Start, FixedUpdate, Update, LateUpdate };
  void RunPass(Pass pass);
  void RebuildCallOrder();
  void RunHooks(FramePhase phase);
  void DestroyDue();
  void DestroyNow(GameObject& object);
  void RunDestroyCallbacks(GameObject& object);
  void CopyInto(const GameObject& from, GameObject& to, std::vector<Component*>& added);

  struct PendingDestroy {
    GameObject* object;
    LivenessPtr life;
    double dueAt;
  };

  Time time;
  Random random;
  Random effectsRandom;
  bool visualEffects = true;
  bool quitRequested = false;
  RoutineScheduler routines{time};
  std::vector<std::unique_ptr<GameObject>> roots;
  std::vector<std::unique_ptr<GameObject>> templates;
  std::vector<Component*> callOrder;  // cache of every component of active objects
  std::vector<Component*> passList;   // the snapshot a pass walks
  bool callOrderDirty = true;
  std::size_t unstartedCount = 0;
  std::vector<PendingDestroy> pendingDestroy;
  std::vector<std::function<void()>> hooks[5];
  std::unordered_map<std::type_index, void*> services;
  std::size_t objectCount = 0;
};

}  // namespace engine
