#pragma once
// A behaviour attached to a scene object. The object owns its components; the
// scene calls them in scene order (see Scene.h for the frame and the rules).
//
// Callbacks: Awake when added, OnEnable each time it becomes active (at once,
// inside the call that activated it), Start once before its first FixedUpdate or
// Update, then FixedUpdate / Update / LateUpdate, OnDisable, OnDestroy. An
// exception escaping a callback ends that callback; the scene logs it and goes on.

#include <memory>
#include <string>

#include "engine/runtime/Liveness.h"
#include "engine/runtime/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

class Component {
 public:
  Component() = default;
  // Copies made for instantiating templates take the author's values, not the
  // engine's bookkeeping: a copy belongs to no object until it is added to one.
  Component(const Component&) : Component() {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // A fresh copy for a new instance of a template; components that live in
  // templates derive from Cloneable<T>, others cannot be instantiated.
  [[nodiscard]] virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // False for components that are only data for others (a renderer, a collider, a UI
  // rectangle): Start and the frame passes skip them, which keeps the passes short in
  // scenes of many world and UI objects. They still get Awake, OnEnable, OnDisable and
  // OnDestroy.
  [[nodiscard]] virtual bool UsesFrameCallbacks() const noexcept { return true; }

  [[nodiscard]] GameObject& GetGameObject() const noexcept { return *owner; }
  [[nodiscard]] Transform& GetTransform() const noexcept;
  [[nodiscard]] Scene& GetScene() const noexcept;
  [[nodiscard]] const LivenessPtr& Liveness() const noexcept { return life; }
  [[nodiscard]] bool IsAlive() const noexcept { return life->alive; }

  // A disabled component gets no callbacks but keeps its routines.
  [[nodiscard]] bool Enabled() const noexcept { return enabled; }
  void SetEnabled(bool value);
  [[nodiscard]] bool IsActiveAndEnabled() const noexcept;

  // Starts a routine owned by this component; it runs at once up to its first
  // wait. On an inactive object nothing starts and an empty handle is returned.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopAllCoroutines();

  // Bumped each time the object leaves the active hierarchy; routines started
  // under an older epoch are dropped.
  [[nodiscard]] std::uint32_t RoutineEpoch() const noexcept { return routineEpoch; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner = nullptr;
  LivenessPtr life = MakeLiveness();
  std::uint32_t routineEpoch = 0;
  bool enabled = true;
  bool awoken = false;
  bool started = false;
  bool enableCalled = false;  // OnEnable ran and OnDisable has not yet
};

// Base for components that may live in templates: copying one copies its
// editor-set values. References to other objects are copied as they are.
template <class Derived>
class Cloneable : public Component {
 public:
  [[nodiscard]] std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
