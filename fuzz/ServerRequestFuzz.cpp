// Feeds arbitrary requests to the service's interface (Service::Handle) on a store in
// memory. Input layout: byte 0 picks the method, then the path up to a newline, then the
// Authorization header up to a newline ("T" stands for a real player's bearer token, "A"
// for the admin's, so the handlers behind authentication are reached too), then the body.
// A crash, a sanitizer report or an answer outside the interface's statuses is a finding.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "server/Service.h"
#include "server/Store.h"

namespace {

struct World {
  std::unique_ptr<server::Store> store = server::OpenStore("sqlite::memory:", 1);
  std::unique_ptr<server::Service> service;
  std::string token;
  World() {
    spdlog::set_level(spdlog::level::off);
    server::ServiceOptions options;
    options.ratePerToken = 0;
    options.ratePerAddress = 0;
    options.adminToken = "fuzz-admin-token-0123";
    service = std::make_unique<server::Service>(*store, options);
    const auto answer =
        service->Handle({"POST", "/v1/players", {}, "", "", R"({"display_name":"Fuzz"})", "127.0.0.1"});
    token = nlohmann::json::parse(answer.body)["token"];
  }
};

std::string TakeLine(const std::string& text, std::size_t& at) {
  const auto end = text.find('\n', at);
  std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? text.size() : end + 1;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  static const char* methods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
  static const std::set<int> allowed = {200, 201, 202, 304, 400, 401, 403, 404, 405, 413, 422, 429};
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  server::ApiRequest request;
  request.method = methods[data[0] % 5];
  std::size_t at = 0;
  std::string target = TakeLine(input, at);
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) {
    const std::string query = target.substr(question + 1);
    const auto eq = query.find('=');
    request.query.emplace(query.substr(0, eq), eq == std::string::npos ? "" : query.substr(eq + 1));
  }
  const std::string auth = TakeLine(input, at);
  request.authorization = auth == "T"   ? "Bearer " + world.token
                          : auth == "A" ? "Bearer fuzz-admin-token-0123"
                                        : auth;
  request.body = input.substr(at);
  request.remoteAddress = "127.0.0.1";
  const auto answer = world.service->Handle(request);
  if (!allowed.count(answer.status)) std::abort();
  return 0;
}
