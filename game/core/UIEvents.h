#pragma once
// Every record of the UI-event bus, for code that handles many topics.

#include "game/core/UIEventsLeaderboards.h"
#include "game/core/UIEventsPodium.h"
#include "game/core/UIEventsRun.h"
#include "game/core/UIEventsScreens.h"
