#pragma once
// The service in this process: the server's own Service on a SQLite file in the data
// folder, so the game works offline with one local player. Requests are handled at once
// on the calling (main) thread; their answers wait in the hand-over queue for its next
// drain, as a network answer would. The store is opened on the first request, so a run
// that never talks to the service pays nothing for it. A file that cannot be opened
// (read-only folder, damaged database) gives a store in memory for this run.

#include <filesystem>
#include <memory>

#include "app/services/ServiceTransport.h"

namespace game {
class HandOverQueue;
}
namespace server {
class Service;
class Store;
}  // namespace server

namespace app {

class EmbeddedTransport final : public ServiceTransport {
 public:
  static constexpr const char* kFileName = "services.db";

  // databaseFile empty: the tables are kept in memory only.
  EmbeddedTransport(std::filesystem::path databaseFile, game::HandOverQueue& queue);
  ~EmbeddedTransport() override;

  void Send(ServiceRequest request, Answered answered) override;
  bool WaitUntilAnswered(std::chrono::milliseconds) override { return true; }  // answered in Send
  [[nodiscard]] std::string Describe() const override { return "embedded"; }

 private:
  void Open();

  std::filesystem::path file;
  game::HandOverQueue& queue;
  std::unique_ptr<server::Store> store;
  std::unique_ptr<server::Service> service;
};

}  // namespace app
