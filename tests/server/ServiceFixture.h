#pragma once
// A service on a fresh store of either kind, called without HTTP, for the tests that
// both stores must pass alike.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "../support/TempFolder.h"
#include "PostgresCluster.h"
#include "server/HttpRules.h"
#include "server/Service.h"
#include "server/Store.h"

namespace test_support {

struct Answer {
  int status = 0;
  nlohmann::json body;
  server::ApiResponse raw;
};

inline constexpr const char* kAdminToken = "operator-secret-0123456789";

class ServiceOnStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/deps)";
      cluster.emplace();
    }
    options.adminToken = kAdminToken;
    options.ratePerToken = 0;
    options.ratePerAddress = 0;
    options.registrationsPerAddress = 0;
    options.anonymousEventsPerAddress = 0;
    options.syncInterval = std::chrono::milliseconds(0);
    Open();
  }

  [[nodiscard]] std::string Db() const {
    return cluster ? cluster->Url() : "sqlite:" + (folder.path / "server.db").string();
  }
  // (Re)opens the store and a service on it, as a restart of the server would.
  void Open() {
    // The service works on *store, so it has to go before the store is replaced.
    service.reset();
    store = server::OpenStore(Db(), 4);
    service = std::make_unique<server::Service>(*store, options);
  }

  // A body as text, or as JSON to be written out.
  struct Body {
    // The constructors are implicit so that Call takes a literal, a string or JSON directly.
    std::string text;
    Body(const char* t) : text(t) {}
    Body(std::string t) : text(std::move(t)) {}
    Body(const nlohmann::json& j) : text(j.dump()) {}
  };
  Answer Call(const std::string& method, const std::string& target, const Body& body = Body(""),
              const std::string& token = "") {
    return CallOn(*service, method, target, body, token);
  }
  // The same call on another service (another instance on the same database).
  static Answer CallOn(server::Service& on, const std::string& method, const std::string& target,
                       const Body& body = Body(""), const std::string& token = "") {
    server::ApiRequest request;
    request.method = method;
    // As the HTTP layer splits it; a target it would refuse ("") reaches the service as it is.
    if (!server::DecodeTarget(target, request.path, request.query)) request.path = target;
    request.body = body.text;
    request.remoteAddress = "127.0.0.1";
    if (!token.empty()) request.authorization = "Bearer " + token;
    Answer answer;
    answer.raw = on.Handle(request);
    answer.status = answer.raw.status;
    answer.body = nlohmann::json::parse(answer.raw.body, nullptr, false);
    return answer;
  }
  struct Player {
    std::string id;
    std::string token;
  };
  Player Register(const std::string& name) {
    const auto a = Call("POST", "/v1/players", nlohmann::json{{"display_name", name}});
    EXPECT_EQ(a.status, 201) << a.raw.body;
    return {a.body.value("player_id", ""), a.body.value("token", "")};
  }
  Answer Upload(const Player& p, const std::string& board, std::int64_t value) {
    return Call("POST", "/v1/boards/" + board + "/scores", nlohmann::json{{"value", value}}, p.token);
  }

  // Members are destroyed in reverse order: service, store, cluster and last the folder with the
  // SQLite file.
  TempFolder folder;
  std::optional<PostgresCluster> cluster;
  server::ServiceOptions options;
  std::unique_ptr<server::Store> store;
  std::unique_ptr<server::Service> service;
};

}  // namespace test_support
