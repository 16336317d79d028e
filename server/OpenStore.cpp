#include <stdexcept>

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "server/Store.h"

// A file of its own: a program that opens its SQLite store directly (the game's embedded
// service) links neither the PostgreSQL store nor its client libraries.

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& db, int connections) {
  if (db.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteStore>(db.substr(7), connections);
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
    return std::make_unique<PostgresStore>(db, connections);
  }
  throw std::invalid_argument("--db must be sqlite:PATH or postgresql://...; got \"" + db + "\"");
}

}  // namespace server
