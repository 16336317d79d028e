#pragma once
// The class-wide table of every event record class: its name, its bus, a factory
// for a default record, visitors of its fields and a way to fire it. Built once on
// first use; the headless game's trace names and prints records with it, and its
// scripts build and fire records by name.

#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>

#include "game/core/bus/EventInfo.h"
#include "game/core/bus/FireObserver.h"
#include "game/core/records/FieldVisitor.h"

namespace game {

class EventManager;
class UIEventManager;

// One record class. Game-bus records fill the Game* functions, UI-bus records the
// UI* ones; the others stay null.
struct RecordInfo {
  std::string_view name;
  BusKind bus = BusKind::Game;
  const std::type_info* type = nullptr;
  int fieldCount = 0;

  // A record with the defaults of its class. Shared pointers, because records have
  // no virtual destructor: the pointer remembers how to destroy the real class.
  std::shared_ptr<EventInfo> (*makeGameRecord)() = nullptr;
  void (*visitGameFields)(EventInfo& record, FieldVisitor& visitor) = nullptr;
  void (*readGameFields)(const EventInfo& record, FieldReader& reader) = nullptr;

  std::shared_ptr<UIEventInfo> (*makeUIRecord)() = nullptr;
  void (*visitUIFields)(UIEventInfo& record, FieldVisitor& visitor) = nullptr;
  void (*readUIFields)(const UIEventInfo& record, FieldReader& reader) = nullptr;

  void (*fireGameRecord)(EventManager& bus, const EventInfo& record) = nullptr;
  void (*fireUIRecord)(UIEventManager& bus, const UIEventInfo& record) = nullptr;

  // Fires a record made by this entry's factory as its own class.
  void FireOn(EventManager& eventManager, const EventInfo& record) const;
  void FireOn(UIEventManager& uiEventManager, const UIEventInfo& record) const;
};

class RecordRegistry {
 public:
  // Every record class, game-bus records first, each in its topic's order.
  [[nodiscard]] static std::span<const RecordInfo> All();
  // By class name ("UpdateScore") or by class (typeid); null when unknown.
  [[nodiscard]] static const RecordInfo* Find(std::string_view name);
  [[nodiscard]] static const RecordInfo* Find(const std::type_info& type);
};

}  // namespace game
