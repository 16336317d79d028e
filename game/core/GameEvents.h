#pragma once
// Every record of the game-event bus, for code that handles many topics.

#include "game/core/GameEventsClimate.h"
#include "game/core/GameEventsCollectables.h"
#include "game/core/GameEventsPlayer.h"
#include "game/core/GameEventsScore.h"
#include "game/core/GameEventsServices.h"
#include "game/core/GameEventsWorld.h"
