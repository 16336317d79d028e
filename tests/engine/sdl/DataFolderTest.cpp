/*
 * Checks how an app's data folder is chosen and created, working on real temporary folders. A
 * folder given on the command line is taken first; without one, the environment's data home
 * decides. Each call hands back a result holding a path or an error text, so failures are tested
 * by reading that text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "../../support/ScopedEnv.h"
#include "../../support/TempFolder.h"
#include "engine/sdl/DataFolder.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

const AppName kApp{.id = "foldertest", .title = "Folder Test"};

using test_support::ScopedEnv;

TEST(DataFolder, CommandLineFolderIsCreatedWithItsParents) {
  test_support::TempFolder dir;
  const auto wanted = dir.path / "a" / "b";
  const DataFolder::Result result = DataFolder::Resolve(wanted, kApp);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.path, wanted);
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  EXPECT_TRUE(DataFolder::Resolve(wanted, kApp).Ok());  // already there is fine
}

TEST(DataFolder, RelativeCommandLineFolderBecomesAbsolute) {
  test_support::TempFolder dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  // The trailing slash has to go as well: "data/" and "data" compare unequal as paths, so the
  // result must be both absolute and trimmed.
  const DataFolder::Result result = DataFolder::Resolve("data/", kApp);
  // Put back before the assertions, because a failed ASSERT returns at once and would leave later
  // tests in the wrong working directory.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.path, dir.path / "data");
}

TEST(DataFolder, UnusableFolderIsAnErrorNamingIt) {
  test_support::TempFolder dir;
  std::ofstream(dir.path / "file") << "x";
  for (const auto& bad : {dir.path / "file", dir.path / "file" / "below"}) {
    const DataFolder::Result result = DataFolder::Resolve(bad, kApp);
    EXPECT_FALSE(result.Ok());
    EXPECT_THAT(result.error, HasSubstr(bad.string()));
  }
  // An empty path still counts as a given folder, unlike nullopt, so it is an error and does not
  // fall back to the data home.
  EXPECT_FALSE(DataFolder::Resolve(std::filesystem::path(), kApp).Ok());
}

TEST(DataFolder, WithoutCommandLineUsesTheUsersDataHome) {
  test_support::TempFolder dir;
  ScopedEnv dataHome("XDG_DATA_HOME", dir.path.c_str());
  const DataFolder::Result result = DataFolder::Resolve(std::nullopt, kApp);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.path, dir.path / "foldertest" / "foldertest");
  EXPECT_TRUE(std::filesystem::is_directory(result.path));
}

TEST(DataFolder, NoHomeAtAllIsAnError) {
  ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const DataFolder::Result result = DataFolder::Resolve(std::nullopt, kApp);
  EXPECT_FALSE(result.Ok());
  EXPECT_THAT(result.error, HasSubstr("--data-dir"));
}

}  // namespace
}  // namespace engine
