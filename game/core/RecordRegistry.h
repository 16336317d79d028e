#pragma once
// The class-wide table of every event record class: its name, its bus, a factory
// for a default record, visitors of its fields and a way to fire it. Built once on
// first use; the headless game's trace names and prints records with it, and its
// scripts build and fire records by name.

#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>

#include "game/core/EventInfo.h"
#include "game/core/FieldVisitor.h"
#include "game/core/FireObserver.h"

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

  std::unique_ptr<EventInfo> (*makeGameRecord)() = nullptr;  // with the defaults of its class
  void (*visitGameFields)(EventInfo& record, FieldVisitor& visitor) = nullptr;
  void (*readGameFields)(const EventInfo& record, FieldReader& reader) = nullptr;

  std::unique_ptr<UIEventInfo> (*makeUIRecord)() = nullptr;
  void (*visitUIFields)(UIEventInfo& record, FieldVisitor& visitor) = nullptr;
  void (*readUIFields)(const UIEventInfo& record, FieldReader& reader) = nullptr;

  // Fires a record of this class through the bus's run-time-class path.
  void FireOn(EventManager& eventManager, const EventInfo& record) const;
  void FireOn(UIEventManager& uiEventManager, const UIEventInfo& record) const;
};

class RecordRegistry {
 public:
  // Every record class, game-bus records first, each in its topic's order.
  [[nodiscard]] static std::span<const RecordInfo> All();
  // By class name ("UpdateScore") or by run-time class; null when unknown.
  [[nodiscard]] static const RecordInfo* Find(std::string_view name);
  [[nodiscard]] static const RecordInfo* Find(const std::type_info& type);
};

}  // namespace game
