#pragma once
// The game's client of the remote-configuration service. For now it only names the two
// configuration records as its nested types, the way the rest of the game refers to
// them; the records themselves live at namespace level so that other headers can
// forward-declare them.
// FIXME: the fetch cycle (Instance, FetchDataAsync, FetchComplete, RefractProperties,
// GetValuesFromConfigData) is still to come.

#include "game/persistence/MyAllRemoteConfigData.h"

namespace game {

class MyRemoteConfigScript {
 public:
  using MyRemoteConfigValues = game::MyRemoteConfigValues;
  using MyAllRemoteConfigData = game::MyAllRemoteConfigData;
};

}  // namespace game
