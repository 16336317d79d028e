// Opening a store: which --db texts name one, and a database left by a newer server.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "../support/TempFolder.h"
#include "server/Store.h"

namespace {

// Both texts fail on their form alone: one has a scheme that is no store's, the other is a bare
// path without "sqlite:" in front.
TEST(OpenStore, RefusesATextThatNamesNoStore) {
  EXPECT_THROW((void)server::OpenStore("mysql://localhost/db", 1), std::invalid_argument);
  EXPECT_THROW((void)server::OpenStore("/tmp/fernhollow.db", 1), std::invalid_argument);
}

TEST(OpenStore, NeverOpensASqliteFileThroughALink) {
  test_support::TempFolder folder;
  const auto elsewhere = folder.path / "elsewhere.db";
  // The link dangles, since elsewhere.db is never created. An open that followed it would create
  // the file there, which is what the last check looks for.
  std::filesystem::create_symlink(elsewhere, folder.path / "board.db");
  EXPECT_THROW((void)server::OpenStore("sqlite:" + (folder.path / "board.db").string(), 1),
               server::StoreUnavailable);
  EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "nothing was written where the link points";
}

TEST(OpenStore, RefusesADatabaseWhoseSchemaIsNewerThanTheServer) {
  const auto path =
      std::filesystem::temp_directory_path() / ("fernhollow-store-" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  // The returned pointer is a temporary, gone by the end of this statement and before the raw
  // connection below opens the same file.
  EXPECT_EQ(server::OpenStore("sqlite:" + path.string(), 1)->SchemaVersion(), server::kSchemaVersion);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // One above the server's own constant, so the test still holds when kSchemaVersion grows.
  const std::string bump =
      "UPDATE schema_version SET version = " + std::to_string(server::kSchemaVersion + 1);
  EXPECT_EQ(sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // A try block instead of EXPECT_THROW, because the message has to be checked as well as the
  // type.
  try {
    (void)server::OpenStore("sqlite:" + path.string(), 1);
    ADD_FAILURE() << "a database of a newer schema was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("newer than this server"), std::string::npos) << e.what();
  }
  // SQLite may keep these two companion files beside the database in WAL mode. Removing one that
  // is absent is not an error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
