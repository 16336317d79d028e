#include "app/services/EmbeddedTransport.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <stdexcept>

#include "game/services/HandOverQueue.h"
#include "server/Service.h"
#include "server/SqliteStore.h"

namespace app {

namespace {

server::ServiceOptions LocalOptions() {
  server::ServiceOptions options;
  // One local player on its own machine: nobody to protect the service from.
  options.ratePerToken = 0;
  options.ratePerAddress = 0;
  options.registrationsPerAddress = 0;
  options.anonymousEventsPerAddress = 0;
  // No thread following the file for other writers: a read catches up itself, so the
  // service costs nothing between the game's requests.
  options.syncInterval = std::chrono::milliseconds(0);
  return options;
}

// Splits at '&', then at the first '=' of each piece: "a=1&b&c=x=y" gives a with "1", b with an
// empty value and c with "x=y". A multimap keeps repeated names.
std::multimap<std::string, std::string> ParseQuery(const std::string& query) {
  std::multimap<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string field = query.substr(start, end - start);
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos)
      fields.emplace(field, "");
    else
      fields.emplace(field.substr(0, equals), field.substr(equals + 1));
    start = end + 1;
  }
  return fields;
}

}  // namespace

EmbeddedTransport::EmbeddedTransport(std::filesystem::path databaseFile, game::HandOverQueue& queue)
    : file(std::move(databaseFile)), queue(queue) {}

EmbeddedTransport::~EmbeddedTransport() = default;

void EmbeddedTransport::Open() {
  if (file.empty()) {
    store = std::make_unique<server::SqliteStore>(":memory:", 1);
    service = std::make_unique<server::Service>(*store, LocalOptions());
    return;
  }
  try {
    // Every file of the data folder refuses a link in its place: followed, the service's
    // tables would be written into whatever database the link names. So do the journal
    // files SQLite keeps beside it. (The check comes just before the open; the folder is
    // the player's own.)
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::filesystem::path part = file;
      part += suffix;
      std::error_code ec;
      if (std::filesystem::is_symlink(std::filesystem::symlink_status(part, ec)))
        throw std::runtime_error("'" + part.filename().string() + "' is a symbolic link");
    }
    store = std::make_unique<server::SqliteStore>(file.string(), 1);
    service = std::make_unique<server::Service>(*store, LocalOptions());
    return;
  } catch (const std::exception& e) {
    spdlog::warn(
        "The local service's database '{}' cannot be used ({}): scores and the player are kept "
        "for this run only",
        file.string(), e.what());
  }
  service.reset();
  store = std::make_unique<server::SqliteStore>(":memory:", 1);
  service = std::make_unique<server::Service>(*store, LocalOptions());
}

void EmbeddedTransport::Send(ServiceRequest request, Answered answered) {
  if (!service) Open();
  server::ApiRequest api{.method = std::move(request.method),
                         .path = std::move(request.path),
                         .query = ParseQuery(request.query),
                         .authorization = request.token.empty() ? "" : "Bearer " + request.token,
                         .ifNoneMatch = std::move(request.ifNoneMatch),
                         .body = std::move(request.body),
                         .remoteAddress = "127.0.0.1"};
  server::ApiResponse response = service->Handle(api);
  ServiceAnswer answer{.status = response.status, .body = std::move(response.body)};
  // Names are matched in the exact case the server code uses, unlike network headers, whose case
  // can vary.
  for (const auto& [name, value] : response.headers) {
    if (name == "ETag") answer.etag = value;
    if (name == "Retry-After") answer.retryAfterSeconds = std::atoi(value.c_str());
  }
  // The callback does not run inside Send, so a caller can finish its own work before the answer
  // comes. The lambda is mutable so that the answer can be moved out.
  queue.Post([answered = std::move(answered), answer = std::move(answer)]() mutable {
    answered(std::move(answer));
  });
}

}  // namespace app
