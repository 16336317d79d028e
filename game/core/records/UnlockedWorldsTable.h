#pragma once
// The run's table of unlocked grid widths, shared by the world records, the play-later
// save and the trace without pulling in either.

#include <string>
#include <vector>

#include "game/core/util/OrderedMap.h"

namespace game {

// World id -> the grid widths unlocked for it in the run, worlds in the order the
// run met them, widths in the order unlocked.
using UnlockedWorldsTable = OrderedMap<std::string, std::vector<int>>;

}  // namespace game
