/*
 * Keeps the object tree and its activation state consistent. Changes to the active flag or the
 * parent end in RefreshActivation, which compares the wanted state with the stored one and walks
 * down only where they differ. Callbacks run in the middle of these walks and may change the tree
 * again, so state is written before each callback and checked again after it. The scene's object
 * and unstarted counts are kept up to date along the way.
 */
#include "engine/runtime/GameObject.h"

#include <algorithm>

#include "engine/runtime/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene(scene), name(std::move(name)) {
  ++scene.objectCount;
}

GameObject::~GameObject() {
  life->alive = false;
  --scene.objectCount;
}

bool GameObject::IsBeingDestroyed() const noexcept {
  for (const GameObject* o = this; o; o = o->parent)
    if (o->destroyRequested) return true;
  return false;
}

void GameObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  RefreshActivation();
}

void GameObject::RefreshActivation() {
  // Looking at the direct parent is enough, because its own flag already accounts for all its
  // ancestors.
  const bool should = activeSelf && !isTemplate && !dying && (parent ? parent->activeInHierarchy : true);
  // An unchanged state also ends the walk here, since nothing below depends on anything else that
  // changed above.
  if (should == activeInHierarchy) return;
  activeInHierarchy = should;
  scene.TreeChanged();
  // Index loops: a callback may add components or children; those added during
  // activation get their OnEnable from AddComponent and are skipped here.
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (activeInHierarchy != should) return;  // a callback flipped us back
    Component& c = *components[i];
    if (should) {
      if (c.enabled) CallEnable(c);
    } else {
      CallDisable(c);
      // Bumped for disabled components too: they keep their routines while disabled, but not when
      // the object goes inactive.
      ++c.routineEpoch;
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (activeInHierarchy != should) return;
    children[i]->RefreshActivation();
  }
}

void GameObject::CallEnable(Component& c) {
  if (c.enableCalled) return;
  // Set before the call, so a callback that toggles activation cannot trigger a second OnEnable
  // for the same activation.
  c.enableCalled = true;
  scene.Call(c, &Component::OnEnable, "OnEnable");
}

void GameObject::CallDisable(Component& c) {
  if (!c.enableCalled) return;
  c.enableCalled = false;
  scene.Call(c, &Component::OnDisable, "OnDisable");
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
  assert(component && "AddComponent needs a component");
  component->owner = this;
  components.push_back(std::move(component));
  // A data-only component has nothing to start: it never holds the Start pass open.
  if (!components.back()->UsesFrameCallbacks()) {
    components.back()->started = true;
  } else if (!isTemplate) {
    ++scene.unstartedCount;
  }
  scene.TreeChanged();
  return *components.back();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = AttachComponent(std::move(component));
  if (isTemplate) return c;
  c.awoken = true;
  scene.Call(c, &Component::Awake, "Awake");
  // Awake may have deactivated the object or disabled the component, so everything is checked
  // afresh. If Awake already led to OnEnable, CallEnable does nothing.
  if (activeInHierarchy && c.enabled && c.IsAlive()) CallEnable(c);
  return c;
}

// For "Body/Arm" the first name must match a direct child, and the rest is searched from there;
// the last name may lie at any depth below Body. Siblings sharing a name are tried in turn until
// one leads to a match. A plain name prefers direct children over deeper ones.
GameObject* GameObject::FindChild(std::string_view path) const noexcept {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& child : children) {
    if (child->name != head) continue;
    if (slash == std::string_view::npos) return child.get();
    if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
  }
  if (slash == std::string_view::npos) {
    for (const auto& child : children)
      if (GameObject* found = child->FindChild(path)) return found;
  }
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent) return;
  for (const GameObject* p = newParent; p; p = p->parent)
    assert(p != this && "an object cannot become its own descendant");
  // World values are read before the move, while the old parent still defines them.
  const Vec3 position = transform.Position();
  const Quat rotation = transform.Rotation();
  const Vec3 scale = transform.LossyScale();

  auto& from = parent ? parent->children : (isTemplate ? scene.templates : scene.roots);
  const auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
  assert(it != from.end());
  // Ownership is taken out before the erase; otherwise erasing the entry would destroy this
  // object.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  auto& to = newParent ? newParent->children : (isTemplate ? scene.templates : scene.roots);
  to.push_back(std::move(self));
  parent = newParent;

  transform.dirty = false;  // force MarkDirty to walk the subtree again
  transform.MarkDirty();
  if (worldPositionStays) {
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    const Vec3 parentScale = parent ? parent->transform.LossyScale() : Vec3::One();
    // A zero parent scale cannot be divided out, so it counts as 1. Normally a world scale of 2
    // under a parent scale of 4 becomes a local 0.5.
    auto safe = [](float s) { return s == 0 ? 1.0f : s; };
    transform.SetLocalScale(
        {scale.x / safe(parentScale.x), scale.y / safe(parentScale.y), scale.z / safe(parentScale.z)});
  }
  scene.TreeChanged();
  RefreshActivation();
}

}  // namespace engine
