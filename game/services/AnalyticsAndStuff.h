#pragma once
// Tells the rest of the game when the online service clients can be used: at each
// activation it asks the service platform for its dependency check, and when the answer
// (handed to the main thread first) is "available" it fires FireBaseIsReady on the game
// bus, which lets the remote configuration fetch. Any other answer does nothing: that
// run never fetches. Reports (MyFireBaseLogger::Fire) never wait for this.

#include "engine/runtime/Component.h"

namespace game {

class ServicePlatform;

class AnalyticsAndStuff final : public engine::Component {
 public:
  // Set by the scene (not owned; null: no services, so nothing is ever ready).
  ServicePlatform* platform = nullptr;

  void OnEnable() override;

  // Whether the check has answered "available" in this component's life.
  [[nodiscard]] bool IsAppReady() const noexcept { return app; }

 private:
  void OnDependencyCheck(bool available);

  bool app = false;  // the platform's application is usable
};

}  // namespace game
