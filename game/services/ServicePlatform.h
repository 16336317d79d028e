#pragma once
// The services' start-up dependency check: whether the clients can be used. The embedded
// services are available at once; networked ones once the server answers its health
// check. done runs on the main thread, from the hand-over queue.

#include <functional>

namespace game {

class ServicePlatform {
 public:
  virtual ~ServicePlatform() = default;
  virtual void CheckDependencies(std::function<void(bool available)> done) = 0;
};

}  // namespace game
