#include "game/services/MyFireBaseLogger.h"

#include "game/services/AnalyticsClient.h"
#include "game/services/ConfigStates.h"

namespace game::Constants {

namespace {

// The one client the reports go to; installed by the app, like the two bus look-ups a
// class-wide hook the whole game shares.
AnalyticsClient* installedClient = nullptr;

}  // namespace

void MyFireBaseLogger::Fire(std::string_view name, std::string_view key, std::string_view value) {
  if (ConfigStates::disableFirebaseCustomLogger || !installedClient) return;
  installedClient->LogEvent(name, key, value);
}

void MyFireBaseLogger::SetClient(AnalyticsClient* client) noexcept { installedClient = client; }

}  // namespace game::Constants
