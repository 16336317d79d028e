#pragma once
// The publish/subscribe logic shared by the game-event bus and the UI-event bus.
// A bus component owns a table from record class to an ordered list of listeners;
// firing a record calls, synchronously and in registration order, every listener
// registered for exactly the record's class. The two buses (EventManager,
// UIEventManager) are this template for their record family plus the class-wide
// look-up of the bus in use.
//
// Delivery rules the game relies on:
//  - duplicates are kept: a handler registered twice runs twice per firing;
//  - UnRegisterListener removes the earliest registration of that handler only;
//  - the listener count is taken when a firing starts, so a listener added while it
//    runs hears only the next firing; nested firings are delivered depth-first;
//  - nothing is caught: an exception from a handler ends the firing and reaches the
//    code that fired, and the bus stays consistent;
//  - a listener removed while its list is being fired is skipped from then on and
//    the others still run; the list is compacted when its outermost firing ends;
//  - a handler bound to a component is never called once the component has been
//    destroyed (the listener keeps the component's liveness flag, not the component).
// Single-threaded: every call happens on the engine's main thread.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Liveness.h"
#include "engine/runtime/Ref.h"
#include "game/core/bus/EventInfo.h"
#include "game/core/bus/FireObserver.h"

namespace game {

namespace bus_detail {

// What a member-function handler is bound to: its class and the record it takes.
template <class Method>
struct HandlerTraits;
template <class C, class T>
struct HandlerTraits<void (C::*)(const T&)> {
  using Class = C;
  using Record = T;
};
template <class C, class T>
struct HandlerTraits<void (C::*)(const T&) const> : HandlerTraits<void (C::*)(const T&)> {};
template <class C, class T>
struct HandlerTraits<void (C::*)(const T&) noexcept> : HandlerTraits<void (C::*)(const T&)> {};
template <class C, class T>
struct HandlerTraits<void (C::*)(const T&) const noexcept> : HandlerTraits<void (C::*)(const T&)> {};

// One distinct address per handler method: the method half of a handler's identity.
// Not const, so the linker can never fold two of them into one.
template <auto Method>
inline char methodTag = 0;
// The method half of the identity of every closure handler.
inline char closureTag = 0;

// Dense per-family numbering of record classes, so the static firing path reaches
// its list by index with no hashing. Numbers are handed out on first use and shared
// by every bus of the family; the hash table serves look-ups by type_info.
template <class Family>
class RecordSlots {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  template <class T>
  [[nodiscard]] static std::size_t Of() {
    static const std::size_t slot = Assign(typeid(T));
    return slot;
  }
  // The number of a class already numbered, or `none`.
  [[nodiscard]] static std::size_t Find(const std::type_info& type) {
    const auto& table = Table();
    const auto it = table.find(std::type_index(type));
    return it == table.end() ? none : it->second;
  }

 private:
  static std::size_t Assign(const std::type_info& type) {
    auto& table = Table();
    return table.try_emplace(std::type_index(type), table.size()).first->second;
  }
  static std::unordered_map<std::type_index, std::size_t>& Table() {
    static std::unordered_map<std::type_index, std::size_t> table;
    return table;
  }
};

}  // namespace bus_detail

// The part the two families share: the trace observer and the nesting depth that
// it reports, counted across both buses.
class EventBusBase : public engine::Component {
 public:
  // Installs (or with nullptr removes) the observer of every firing on both buses.
  static void SetFireObserver(FireObserver* observer) noexcept { fireObserver = observer; }
  [[nodiscard]] static FireObserver* GetFireObserver() noexcept { return fireObserver; }

 protected:
  // Counts an observed firing for its whole duration, also when a handler throws.
  // Firings are counted only while an observer is installed: the unobserved path
  // stays a single branch.
  struct ObservedFiring {
    ObservedFiring() noexcept { ++fireDepth; }
    ~ObservedFiring() { --fireDepth; }
    ObservedFiring(const ObservedFiring&) = delete;
    ObservedFiring& operator=(const ObservedFiring&) = delete;
  };

  // The look-up both buses share: the remembered bus while it lives, else the first
  // active bus of the loaded scene, which becomes the remembered one.
  // Defined in EventBusInUse.h, which only the two buses' sources include, so the
  // scene's header stays out of every file that fires or hears a record.
  template <class Bus>
  [[nodiscard]] static Bus* InUse(engine::Ref<Bus>& remembered);

  static inline FireObserver* fireObserver = nullptr;
  static inline int fireDepth = 0;
};

// A record class of a family that the static firing path can key by its static
// type: final, so the static class is the run-time class.
template <class T, class Family>
concept FinalRecordOf = std::derived_from<T, Family> && std::is_final_v<T>;

template <class Family>
class EventBus : public EventBusBase {
 public:
  // Appends a listener calling `(object->*Method)(record)` for records of the class
  // that Method takes (`void C::Handler(const UpdateScore&)`). The handler's identity
  // is (object, Method). A component's handler is skipped once it is destroyed.
  template <auto Method, class C>
  void RegisterListener(C* object) {
    using Traits = bus_detail::HandlerTraits<decltype(Method)>;
    using Class = typename Traits::Class;
    using T = typename Traits::Record;
    static_assert(std::derived_from<T, Family>, "the handler takes a record of the other bus");
    static_assert(std::derived_from<C, Class>, "the handler is not a method of this object");
    Class* target = object;
    EventListener listener;
    listener.call = &typeCastedEventFunction<Method, Class, T>;
    listener.object = target;
    listener.identityObject = target;
    listener.identityMethod = &bus_detail::methodTag<Method>;
    if constexpr (std::derived_from<C, engine::Component>) {
      listener.keepOwner = static_cast<engine::Component*>(object)->Liveness();
      listener.owner = listener.keepOwner.get();
    }
    Append(Slot<T>(), std::move(listener));
  }

  // Removes the earliest live registration of (object, Method); nothing if none.
  template <auto Method, class C>
  void UnRegisterListener(C* object) {
    using Traits = bus_detail::HandlerTraits<decltype(Method)>;
    using Class = typename Traits::Class;
    const Class* target = object;
    Remove(Slot<typename Traits::Record>(), target, &bus_detail::methodTag<Method>);
  }

  // Appends a listener calling `handler(record)` for records of class T. identity
  // stands for the handler in UnRegisterListener; owner (may be null) is the
  // component whose destruction silences the handler.
  template <class T, class Fn>
  requires std::derived_from<T, Family> && std::invocable < std::decay_t<Fn>
  &, const T& > void RegisterListener(const void* identity, engine::Component* owner, Fn&& handler) {
    using Stored = std::decay_t<Fn>;
    auto storage = std::make_shared<Stored>(std::forward<Fn>(handler));
    EventListener listener;
    listener.call = &typeCastedClosureFunction<Stored, T>;
    listener.object = storage.get();
    listener.storage = std::move(storage);
    listener.identityObject = identity;
    listener.identityMethod = &bus_detail::closureTag;
    if (owner) {
      listener.keepOwner = owner->Liveness();
      listener.owner = listener.keepOwner.get();
    }
    Append(Slot<T>(), std::move(listener));
  }

  // Removes the earliest live closure registered for T under identity.
  template <class T>
  requires std::derived_from<T, Family>
  void UnRegisterListener(const void* identity) { Remove(Slot<T>(), identity, &bus_detail::closureTag); }

  // Fires a record of class T: every listener registered for exactly T hears it.
  // Records are final, so T is the record's own class; T may also be the family's
  // base itself, whose listeners hear only records built as the base.
  template <class T>
  requires FinalRecordOf<T, Family> || std::same_as<T, Family>
  void FireEvent(const T& record) {
    const std::size_t slot = Slot<T>();
    if (fireObserver) [[unlikely]] {
      FireObserved(slot, typeid(T), record);
      return;
    }
    if (ListenerList* list = ListAt(slot)) Dispatch(*list, record);
  }

  // True once anything has been registered on this bus.
  [[nodiscard]] bool HasTable() const noexcept { return eventDictionary.has_value(); }
  // True once a handler for T has been registered; entries are never removed.
  template <class T>
  [[nodiscard]] bool HasEntry() const {
    const std::size_t slot = bus_detail::RecordSlots<Family>::Find(typeid(T));
    return eventDictionary && slot < eventDictionary->size() && (*eventDictionary)[slot] != nullptr;
  }

 private:
  using CallFn = void (*)(void* object, const Family& record);

  // One registration: the handler's bound object and its type-casting step, with
  // the handler's identity (object, method) for UnRegisterListener.
  struct EventListener {
    CallFn call = nullptr;
    void* object = nullptr;  // what `call` is applied to: the component or the closure
    // The flag checked before every call: the bound component's liveness, the
    // always-alive flag for ownerless handlers, or the removed flag once unregistered.
    const engine::Liveness* owner = &alwaysAlive;
    const void* identityObject = nullptr;
    const void* identityMethod = nullptr;
    engine::LivenessPtr keepOwner;  // keeps `owner` valid, never the component
    std::shared_ptr<void> storage;  // owns a closure handler
  };

  // What a firing touches, packed three pointers to a listener so that a list of
  // sixteen fits in a few cache lines; the rest of each listener sits beside it in
  // `details`, at the same index.
  struct HotListener {
    CallFn call;
    void* object;
    const engine::Liveness* owner;
  };

  struct ListenerList {
    std::vector<HotListener> listeners;
    std::vector<EventListener> details;
    int firing = 0;           // firings of this list under way (nested ones included)
    bool hasRemoved = false;  // a listener was unregistered while the list was firing

    void Add(EventListener&& l) {
      listeners.push_back({l.call, l.object, l.owner});
      details.push_back(std::move(l));
    }
    // Drops unregistered listeners and those of destroyed components; only while no
    // firing walks the list, since firings hold indices into it.
    void Compact() noexcept {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (!listeners[i].owner->alive) continue;
        if (kept != i) {
          listeners[kept] = listeners[i];
          details[kept] = std::move(details[i]);
        }
        ++kept;
      }
      listeners.resize(kept);
      details.resize(kept);
      hasRemoved = false;
    }
  };

  // Keeps the list's firing count for one firing and compacts the list when the
  // outermost firing ends, whether it returns or unwinds.
  class FiringScope {
   public:
    explicit FiringScope(ListenerList& list) noexcept : list(list) { ++list.firing; }
    ~FiringScope() {
      if (--list.firing == 0 && list.hasRemoved) list.Compact();
    }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;

   private:
    ListenerList& list;
  };

  // The listener's step: the list is keyed by the record's exact class, so the
  // downcast always holds.
  template <auto Method, class Class, class T>
  static void typeCastedEventFunction(void* object, const Family& record) {
    (static_cast<Class*>(object)->*Method)(static_cast<const T&>(record));
  }
  template <class Stored, class T>
  static void typeCastedClosureFunction(void* object, const Family& record) {
    (*static_cast<Stored*>(object))(static_cast<const T&>(record));
  }

  template <class T>
  [[nodiscard]] static std::size_t Slot() {
    return bus_detail::RecordSlots<Family>::template Of<T>();
  }

  [[nodiscard]] ListenerList* ListAt(std::size_t slot) const noexcept {
    if (!eventDictionary || slot >= eventDictionary->size()) return nullptr;
    return (*eventDictionary)[slot].get();
  }

  static void Dispatch(ListenerList& list, const Family& record) {
    FiringScope scope(list);
    const std::size_t n = list.listeners.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Indexed afresh each time: a handler may have appended to this list.
      const HotListener& listener = list.listeners[i];
      if (listener.owner->alive) [[likely]]
        listener.call(listener.object, record);
    }
  }

  [[gnu::noinline]] void FireObserved(std::size_t slot, const std::type_info& type, const Family& record) {
    FireObserver* observer = fireObserver;
    const int depth = fireDepth;
    ObservedFiring nesting;
    observer->OnFire(type, record, depth);
    if (ListenerList* list = ListAt(slot)) Dispatch(*list, record);
  }

  void Append(std::size_t slot, EventListener&& listener) {
    if (!eventDictionary) eventDictionary.emplace();
    auto& table = *eventDictionary;
    if (slot >= table.size()) table.resize(slot + 1);
    auto& entry = table[slot];
    if (!entry) entry = std::make_unique<ListenerList>();
    // Components destroyed without unregistering leave listeners behind; clearing
    // them here keeps lists of re-registering objects from growing.
    if (entry->firing == 0) entry->Compact();
    entry->Add(std::move(listener));
  }

  void Remove(std::size_t slot, const void* identityObject, const void* identityMethod) {
    ListenerList* list = ListAt(slot);
    if (!list) return;
    // Listeners of destroyed components never match: a new component may live at a
    // destroyed one's address.
    for (std::size_t i = 0; i < list->listeners.size(); ++i) {
      const EventListener& l = list->details[i];
      if (!list->listeners[i].owner->alive || l.identityObject != identityObject ||
          l.identityMethod != identityMethod)
        continue;
      if (list->firing > 0) {
        list->listeners[i].owner = &removed;
        list->details[i].owner = &removed;
        list->hasRemoved = true;
      } else {
        list->listeners.erase(list->listeners.begin() + static_cast<std::ptrdiff_t>(i));
        list->details.erase(list->details.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  static inline const engine::Liveness alwaysAlive{true};
  static inline const engine::Liveness removed{false};

  // Record class -> its listeners, by the family's slot number. Absent until the
  // first registration; lists are boxed so that growing the table during a firing
  // leaves the list being fired in place.
  std::optional<std::vector<std::unique_ptr<ListenerList>>> eventDictionary;
};

}  // namespace game
