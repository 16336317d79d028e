/*
 * Owns the object trees and runs them frame by frame. RunFrame advances the clocks, then
 * alternates passes over the components with phase hooks and routines, and frees objects last.
 * Changes to the tree only mark the cached call order stale, and Destroy only queues, so a
 * callback may do either while a pass is walking. Liveness flags, cleared before the memory goes,
 * keep dead components from being called.
 */
#include "engine/runtime/Scene.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>

#include "engine/runtime/TypeName.h"

namespace engine {

namespace {
Scene* loadedScene = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// The effects' stream is seeded apart from the game's (a fixed odd constant mixed in),
// so the two never share draws.
Scene::Scene(std::uint64_t seed) : random(seed), effectsRandom(seed ^ 0x9E3779B97F4A7C15ull) { MakeLoaded(); }

Scene::~Scene() {
  // Everything goes as at a scene unload: OnDisable and OnDestroy for all, while
  // every object still exists, then the routines, then the objects.
  for (std::size_t i = 0; i < roots.size(); ++i) RunDestroyCallbacks(*roots[i]);
  routines.Clear();
  roots.clear();
  templates.clear();
  // A scene made loaded after this one keeps its place.
  if (loadedScene == this) loadedScene = nullptr;
}

Scene* Scene::Loaded() noexcept { return loadedScene; }
void Scene::MakeLoaded() noexcept { loadedScene = this; }

// The parent link, the active flag and the template mark are all set before RefreshActivation,
// which therefore sees the object in its final place.
GameObject& Scene::CreateObject(std::string name, GameObject* parent, bool active) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *object;
  o.activeSelf = active;
  o.parent = parent;
  if (parent) {
    // Children of a template are templates too, which keeps them out of the unstarted count when
    // they are destroyed.
    o.isTemplate = parent->isTemplate;
    parent->children.push_back(std::move(object));
  } else {
    roots.push_back(std::move(object));
  }
  TreeChanged();
  o.RefreshActivation();
  return o;
}

GameObject& Scene::CreateTemplate(std::string name) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  object->isTemplate = true;
  // Templates live outside roots, so the call order, FindObject and ForEachObject never reach
  // them.
  templates.push_back(std::move(object));
  return *templates.back();
}

// Name and active flag of the top object are left to the caller. Components are gathered in
// `added` depth first, an object's own before its children's, and Awake later follows that order.
void Scene::CopyInto(const GameObject& from, GameObject& to, std::vector<Component*>& added) {
  to.tag = from.tag;
  to.layer = from.layer;
  to.transform.SetLocalPosition(from.transform.LocalPosition());
  to.transform.SetLocalRotation(from.transform.LocalRotation());
  to.transform.SetLocalScale(from.transform.LocalScale());
  for (const auto& c : from.components) {
    std::unique_ptr<Component> copy = c->Clone();
    assert(copy && "a component in a template must derive from engine::Cloneable");
    // Where asserts are compiled out, a component that cannot be cloned is left out of the copy.
    if (!copy) continue;
    copy->enabled = c->enabled;
    added.push_back(&to.AttachComponent(std::move(copy)));
  }
  for (const auto& child : from.children) {
    GameObject& childCopy = CreateObject(child->name, &to, child->activeSelf);
    CopyInto(*child, childCopy, added);
  }
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
  // The copy is built inactive so that no callback sees a half-made tree.
  GameObject& copy = CreateObject(original.name, parent, false);
  std::vector<Component*> added;
  CopyInto(original, copy, added);
  // Awake starts only after the whole tree is copied, so it can look up any sibling or child.
  for (Component* c : added) {
    // Set before the call, so a component whose Awake throws still gets OnDestroy later.
    c->awoken = true;
    Call(*c, &Component::Awake, "Awake");
  }
  copy.SetActive(original.activeSelf);
  return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  GameObject& copy = CreateObject(original.name, parent, false);
  std::vector<Component*> added;
  CopyInto(original, copy, added);
  // Placement replaces the copied position and rotation before any Awake runs; the copied scale
  // stays.
  copy.transform.SetPosition(position);
  copy.transform.SetRotation(rotation);
  for (Component* c : added) {
    c->awoken = true;
    Call(*c, &Component::Awake, "Awake");
  }
  copy.SetActive(original.activeSelf);
  return copy;
}

// An object may be queued more than once: the first entry due destroys it, and its liveness flag
// voids the others.
void Scene::Destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds <= 0) {
    object.destroyRequested = true;
    // Minus infinity is due at any clock value, so the object goes at the end of this frame even
    // while scaled time stands still.
    pendingDestroy.push_back({&object, object.life, -std::numeric_limits<double>::infinity()});
  } else {
    pendingDestroy.push_back({&object, object.life, time.now + delaySeconds});
  }
}

void Scene::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  hooks[static_cast<int>(phase)].push_back(std::move(hook));
}

void Scene::RunHooks(FramePhase phase) {
  // A hook must not add another to its own phase, since growing the list would invalidate this
  // loop.
  for (auto& hook : hooks[static_cast<int>(phase)]) {
    try {
      hook();
    } catch (const std::exception& e) {
      spdlog::error("Frame system failed: {}", e.what());
    }
  }
}

void Scene::Call(Component& c, void (Component::*callback)(), const char* what) noexcept {
  try {
    (c.*callback)();
  } catch (const std::exception& e) {
    spdlog::error("{} of {} on '{}' failed: {}", what, TypeName(typeid(c)), c.owner->Name(), e.what());
  } catch (...) {
    spdlog::error("{} of {} on '{}' failed with an unknown exception", what, TypeName(typeid(c)),
                  c.owner->Name());
  }
}

void Scene::RebuildCallOrder() {
  callOrder.clear();
  auto visit = [&](auto& self, GameObject& o) -> void {
    // An inactive object cuts off its whole subtree. Disabled components stay in the list, and
    // RunPass tests them each time, so toggling one needs no rebuild.
    if (!o.activeInHierarchy) return;
    for (auto& c : o.components)
      if (c->UsesFrameCallbacks()) callOrder.push_back(c.get());
    for (auto& child : o.children) self(self, *child);
  };
  for (auto& root : roots) visit(visit, *root);
  callOrderDirty = false;
}

void Scene::RunPass(Pass pass) {
  // Most frames have nothing to start, and the count spares them the walk.
  if (pass == Pass::Start && unstartedCount == 0) return;
  if (callOrderDirty) RebuildCallOrder();
  // Walk a snapshot: callbacks may change the tree, and objects made during the
  // pass are not called by it. Nothing is freed before the end of the frame, so
  // the pointers stay valid; each is checked again before its call.
  passList.assign(callOrder.begin(), callOrder.end());
  for (Component* c : passList) {
    if (!c->enabled || !c->owner->activeInHierarchy || !c->life->alive) continue;
    switch (pass) {
      case Pass::Start:
        if (c->started) break;
        // Marked before the call, so a Start that throws is not repeated.
        c->started = true;
        --unstartedCount;
        Call(*c, &Component::Start, "Start");
        break;
      case Pass::FixedUpdate:
        if (c->started) Call(*c, &Component::FixedUpdate, "FixedUpdate");
        break;
      case Pass::Update:
        // A component that appeared after this frame's Start pass is skipped until it has been
        // started, so Start precedes its first update.
        if (c->started) Call(*c, &Component::Update, "Update");
        break;
      case Pass::LateUpdate:
        if (c->started) Call(*c, &Component::LateUpdate, "LateUpdate");
        break;
    }
  }
}

void Scene::RunFrame(float unscaledDeltaTime) {
  // Negative times become 0 and long stalls are cut: with a maximum of 0.1, a 2 s hitch advances
  // even the unscaled clock by only 0.1 s.
  const float dt = std::clamp(unscaledDeltaTime, 0.0f, std::max(time.maximumDeltaTime, 0.0f));
  ++time.frameCount;
  time.unscaledDeltaTime = dt;
  time.deltaTime = dt * time.timeScale;
  time.unscaledNow += dt;
  time.now += time.deltaTime;

  RunHooks(FramePhase::Input);
  RunPass(Pass::Start);

  time.fixedAccumulator += time.deltaTime;
  // With a fixed step of 0.02, an accumulated 0.05 runs two steps and carries 0.01 over. The
  // epsilon admits a sum just short of a step, leaving a tiny negative remainder. The time scale
  // is read again each round, so a step that sets it to 0 ends the loop.
  while (time.timeScale > 0 && time.fixedAccumulator + kTimeEpsilon >= time.fixedDeltaTime) {
    time.fixedAccumulator -= time.fixedDeltaTime;
    time.inFixedStep = true;
    RunPass(Pass::FixedUpdate);
    RunHooks(FramePhase::FixedStep);
    time.inFixedStep = false;
  }

  RunPass(Pass::Update);
  routines.RunTimed();
  RunHooks(FramePhase::Tweens);
  RunPass(Pass::LateUpdate);
  RunHooks(FramePhase::Render);
  routines.RunEndOfFrame();
  RunHooks(FramePhase::FrameEnd);
  // Last on purpose: the passes above hold raw component pointers that freeing would break.
  DestroyDue();
}

void Scene::DestroyDue() {
  // Index loop: OnDestroy may destroy more; those go in this same frame.
  for (std::size_t i = 0; i < pendingDestroy.size(); ++i) {
    // Copied, because OnDestroy may queue more and move the vector.
    const PendingDestroy p = pendingDestroy[i];
    // The object may already be gone, for instance with its parent; its pointer is not touched
    // then.
    if (!p.life->alive) continue;
    if (p.dueAt > time.now + kTimeEpsilon) continue;
    DestroyNow(*p.object);
  }
  // The test matches the loop above, so what was handled is removed and later deadlines stay
  // queued.
  std::erase_if(pendingDestroy, [&](const PendingDestroy& p) {
    return !p.life->alive || p.dueAt <= time.now + kTimeEpsilon;
  });
}

void Scene::RunDestroyCallbacks(GameObject& object) {
  object.dying = true;
  object.RefreshActivation();  // OnDisable down the subtree, routines end
  auto visit = [&](auto& self, GameObject& o) -> void {
    o.dying = true;
    for (std::size_t i = 0; i < o.components.size(); ++i) {
      Component& c = *o.components[i];
      if (!c.life->alive) continue;
      // OnDestroy pairs with Awake: a component that never awoke gets neither.
      if (c.awoken) Call(c, &Component::OnDestroy, "OnDestroy");
      // A component that dies before its Start must leave the count, or the Start pass would never
      // be skipped again.
      if (!c.started && !o.isTemplate) --unstartedCount;
      c.started = true;
      // Cleared after OnDestroy, so references to the component still resolve during its own
      // callback.
      c.life->alive = false;
    }
    for (std::size_t i = 0; i < o.children.size(); ++i) self(self, *o.children[i]);
    o.life->alive = false;
  };
  visit(visit, object);
}

void Scene::DestroyNow(GameObject& object) {
  RunDestroyCallbacks(object);
  // The parent is checked first, since a template's child sits in its parent's list and not in
  // templates.
  auto& from = object.parent ? object.parent->children : (object.isTemplate ? templates : roots);
  const auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != from.end()) from.erase(it);
  // The cached order may still point into the freed subtree, so it must be rebuilt before the next
  // walk.
  TreeChanged();
}

// The true returned by a match unwinds the recursion at once. The search is depth first, so a
// match under the first root wins over the second root itself.
GameObject* Scene::FindObject(std::string_view name) const noexcept {
  GameObject* found = nullptr;
  auto visit = [&](auto& self, GameObject& o) -> bool {
    if (!o.activeInHierarchy) return false;
    if (o.name == name) {
      found = &o;
      return true;
    }
    for (auto& child : o.children)
      if (self(self, *child)) return true;
    return false;
  };
  for (auto& root : roots)
    if (visit(visit, *root)) break;
  return found;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  auto walk = [&](auto& self, GameObject& o) -> void {
    if (!o.activeInHierarchy) return;
    visit(o);
    // Indexing lets the visitor add objects: ones appended here are visited as well.
    for (std::size_t i = 0; i < o.children.size(); ++i) self(self, *o.children[i]);
  };
  for (std::size_t i = 0; i < roots.size(); ++i) walk(walk, *roots[i]);
}

}  // namespace engine
