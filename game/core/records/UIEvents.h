#pragma once
// Every record of the UI-event bus, for code that handles many topics.

#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
