#pragma once
// A scene object: a name, a tag, a physics layer, an active flag, a transform,
// an ordered list of components and an ordered list of children. Objects are
// owned by their parent, roots by the scene; create them through the Scene.
//
// Activation: an object is active in the hierarchy when it and all its ancestors
// are active. Becoming active calls OnEnable on its enabled components and those
// of its newly active descendants, depth first, before SetActive returns;
// becoming inactive calls OnDisable the same way and ends their routines.

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Liveness.h"
#include "engine/runtime/Transform.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  [[nodiscard]] const std::string& Name() const noexcept { return name; }
  void SetName(std::string value) { name = std::move(value); }
  [[nodiscard]] const std::string& Tag() const noexcept { return tag; }
  void SetTag(std::string value) { tag = std::move(value); }
  [[nodiscard]] bool CompareTag(std::string_view t) const noexcept { return tag == t; }
  // Physics layer, 0..31.
  [[nodiscard]] int Layer() const noexcept { return layer; }
  void SetLayer(int value) noexcept {
    assert(value >= 0 && value < 32 && "layers are 0..31");
    layer = value;
  }

  [[nodiscard]] bool ActiveSelf() const noexcept { return activeSelf; }
  [[nodiscard]] bool ActiveInHierarchy() const noexcept { return activeInHierarchy; }
  void SetActive(bool value);

  [[nodiscard]] Transform& GetTransform() noexcept { return transform; }
  [[nodiscard]] const Transform& GetTransform() const noexcept { return transform; }
  [[nodiscard]] Scene& GetScene() const noexcept { return scene; }
  [[nodiscard]] const LivenessPtr& Liveness() const noexcept { return life; }
  // True once Destroy was called on it or an ancestor (it goes at the end of the frame).
  [[nodiscard]] bool IsBeingDestroyed() const noexcept;
  // True for objects of a template tree: never called, never active in the scene.
  [[nodiscard]] bool IsTemplate() const noexcept { return isTemplate; }

  // Adds a component: Awake runs at once, then OnEnable if the object is active.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& AddComponent(std::unique_ptr<Component> component);

  template <class T>
  [[nodiscard]] T* GetComponent() const noexcept {
    for (const auto& c : components)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  // Depth first, this object included; inactive objects only when asked.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const noexcept {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    for (const auto& child : children) child->GetComponentsInChildren(out, includeInactive);
  }
  [[nodiscard]] std::size_t ComponentCount() const noexcept { return components.size(); }
  [[nodiscard]] Component& ComponentAt(std::size_t i) const noexcept { return *components[i]; }

  [[nodiscard]] GameObject* Parent() const noexcept { return parent; }
  [[nodiscard]] std::size_t ChildCount() const noexcept { return children.size(); }
  [[nodiscard]] GameObject& Child(std::size_t i) const noexcept { return *children[i]; }
  // A descendant by name, or by a path of names separated by '/'.
  [[nodiscard]] GameObject* FindChild(std::string_view path) const noexcept;
  // Moves this object under `newParent` (nullptr: to the scene's roots), at the end
  // of its children. With worldPositionStays the world placement is kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);

 private:
  // The component as a T, or null. A final class has no subclasses, so its exact type
  // decides, compared by the address of its type record: in one program each class has
  // one, where == or a cast would compare type names, character by character, for every
  // component that is not a match. Frame code asks this of many objects.
  template <class T>
  [[nodiscard]] static T* As(Component* c) noexcept {
    if constexpr (std::is_final_v<T>) {
      return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }

  friend class Scene;
  friend class Transform;
  friend class Component;
  // Recomputes the active-in-hierarchy state of this subtree after a change here
  // or above, calling OnEnable / OnDisable where it changed.
  void RefreshActivation();
  // Adds without Awake or OnEnable (templates and instantiation do those themselves).
  Component& AttachComponent(std::unique_ptr<Component> component);
  void CallEnable(Component& c);
  void CallDisable(Component& c);

  Scene& scene;
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool activeSelf = true;
  bool isTemplate = false;
  bool destroyRequested = false;
  bool dying = false;  // destruction under way: counts as inactive
  bool activeInHierarchy = false;
  GameObject* parent = nullptr;
  Transform transform{*this};
  std::vector<std::unique_ptr<Component>> components;
  std::vector<std::unique_ptr<GameObject>> children;
  LivenessPtr life = MakeLiveness();
};

}  // namespace engine
