#pragma once
// The game's name wherever the system shows or keeps it: the per-user data folder
// (~/.local/share/fernhollow/fernhollow), fernhollow.log, the window's title and the
// heading of settings.toml.

#include "engine/platform/AppName.h"

namespace app {

inline const engine::AppName kAppName{.id = "fernhollow", .title = "Fernhollow"};

}  // namespace app
