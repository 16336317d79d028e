#pragma once
// Every record of the game-event bus, for code that handles many topics.

#include "game/core/records/GameEventsClimate.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/GameEventsWorld.h"
