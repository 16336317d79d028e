/*
 * Chooses the store implementation from the prefix of the database text and holds the version
 * check that keeps a server off a schema newer than its own.
 */
#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& db, int connections) {
  // The prefix is cut off before the path is passed on, so "sqlite::memory:" opens ":memory:".
  if (db.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteStore>(db.substr(7), connections);
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
    return std::make_unique<PostgresStore>(db, connections);
  }
  throw std::invalid_argument("--db must be sqlite:PATH or postgresql://...; got \"" + db + "\"");
}

void RefuseNewerSchema(std::int64_t version) {
  if (version > kSchemaVersion) {
    throw std::runtime_error("the database is at schema version " + std::to_string(version) +
                             ", newer than this server (" + std::to_string(kSchemaVersion) +
                             "): run a newer server");
  }
}

}  // namespace server
