/*
 * Keeps a store from opening a database whose schema is newer than kSchemaVersion; an equal or
 * older version passes without effect.
 */
#include "server/Store.h"

#include <stdexcept>
#include <string>

namespace server {

void RefuseNewerSchema(std::int64_t version) {
  if (version > kSchemaVersion) {
    throw std::runtime_error("the database is at schema version " + std::to_string(version) +
                             ", newer than this server (" + std::to_string(kSchemaVersion) +
                             "): run a newer server");
  }
}

}  // namespace server
