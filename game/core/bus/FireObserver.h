#pragma once
// A watcher of every firing on both buses, for the headless game's trace. At most
// one is installed at a time (EventBusBase::SetFireObserver); it is not owned by
// the buses and must outlive its installation.

#include <cstdint>
#include <typeinfo>

#include "game/core/bus/EventInfo.h"

namespace game {

enum class BusKind : std::uint8_t { Game, UI };

class FireObserver {
 public:
  virtual ~FireObserver() = default;

  // Called at the start of a firing, before any handler runs, even when nothing
  // listens. type is the record's class (look it up in the RecordRegistry to read
  // its fields). depth is 0 for a firing made outside any handler and counts the
  // firings under way on both buses (a UI firing inside a game firing has depth 1).
  virtual void OnFire(const std::type_info& type, const EventInfo& record, int depth) = 0;
  virtual void OnFire(const std::type_info& type, const UIEventInfo& record, int depth) = 0;
};

}  // namespace game
