/*
 * Checks a typed key-value store that keeps its values in a TOML file. Each successful change is
 * written at once, so the tests build a second Settings on the same path to see what really
 * reached the disk. Loading never fails outright: a missing file counts as empty, and one that
 * cannot be used gives an empty store, with a warning in the log. LogCapture has to exist before
 * the Settings whose messages it should catch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "TestSupport.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

using test::LogCapture;
using test::TempFolder;
using ::testing::HasSubstr;

TEST(Settings, ValuesSurviveARestartWithTheirTypes) {
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  {
    // The block ends this object before the file is read again, so the values below can only come
    // from disk.
    Settings settings(file, AppName{.id = "tt", .title = "Test Town"});
    EXPECT_TRUE(settings.SetInt("coins", 1250));
    EXPECT_TRUE(settings.SetInt("lowest", std::numeric_limits<int>::min()));
    EXPECT_TRUE(settings.SetFloat("volume", 0.1f));
    EXPECT_TRUE(settings.SetFloat("whole", 3.0f));  // must come back a float, not an int
    EXPECT_TRUE(settings.SetFloat("tiny", 7.038531e-26f));
    EXPECT_TRUE(settings.SetFloat("huge", std::numeric_limits<float>::max()));
    EXPECT_TRUE(settings.SetFloat("negative zero", -0.0f));
    EXPECT_TRUE(settings.SetFloat("infinite", -std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(settings.SetString("name", "Ash"));
    EXPECT_TRUE(settings.SetString("empty", ""));
  }
  // Searching backwards from position 0 can match only there, which makes this a "starts with"
  // test.
  EXPECT_EQ(ReadFile(file).value_or("").rfind("# Test Town settings,", 0), 0u);
  Settings reloaded(file);
  EXPECT_EQ(reloaded.GetInt("coins"), 1250);
  EXPECT_EQ(reloaded.GetInt("lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(reloaded.GetFloat("volume"), 0.1f);
  EXPECT_EQ(reloaded.GetFloat("whole"), 3.0f);
  EXPECT_EQ(reloaded.GetFloat("tiny"), 7.038531e-26f);
  EXPECT_EQ(reloaded.GetFloat("huge"), std::numeric_limits<float>::max());
  // Guards the dereference below. The sign needs its own check because -0.0f == 0.0f is true.
  ASSERT_TRUE(reloaded.GetFloat("negative zero"));
  EXPECT_TRUE(std::signbit(*reloaded.GetFloat("negative zero")));
  EXPECT_EQ(reloaded.GetFloat("infinite"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(reloaded.GetString("name"), "Ash");
  EXPECT_EQ(reloaded.GetString("empty"), "");

  // A value of one type is invisible to the readers of the others.
  EXPECT_EQ(reloaded.GetString("coins"), std::nullopt);
  // An int is not widened: 1250 was stored as an int, so it is no float, not even 1250.0.
  EXPECT_EQ(reloaded.GetFloat("coins"), std::nullopt);
  EXPECT_EQ(reloaded.GetInt("volume"), std::nullopt);
  EXPECT_EQ(reloaded.GetInt("name"), std::nullopt);
  // The default stands in for a value of another type as well as for an absent key: "name" holds
  // text, so this gives 7.
  EXPECT_EQ(reloaded.GetInt("name", 7), 7);
  EXPECT_EQ(reloaded.GetString("absent", "fallback"), "fallback");
  EXPECT_EQ(reloaded.GetFloat("absent", 0.5f), 0.5f);
  EXPECT_TRUE(reloaded.HasKey("name"));
  EXPECT_FALSE(reloaded.HasKey("absent"));
}

TEST(Settings, AnyTextIsAKeyOrAValue) {
  // Each text would break a writer that skips quoting or escaping, or tests an edge such as the
  // empty key. The one with a NUL needs its length, 8, or the string would stop at "nul".
  const std::string odd[] = {"with space",
                             "quote\"inside",
                             "single'quote",
                             "back\\slash",
                             "dotted.key",
                             "a = b",
                             "# not a comment",
                             "[table]",
                             "new\nline",
                             "tab\tand\rreturn",
                             std::string("nul\0byte", 8),
                             "\x01\x1f\x7f",
                             "",
                             "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xae",
                             "\xef\xbf\xbf"};
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  {
    Settings settings(file);
    // Each key gets its own number, so two keys that ended up as one would show as a wrong value.
    int n = 0;
    for (const auto& key : odd) {
      EXPECT_TRUE(settings.SetInt(key, n++)) << key;
      EXPECT_TRUE(settings.SetString("value of " + key, key)) << key;
    }
  }
  LogCapture log;
  Settings reloaded(file);
  // An empty log shows that the file was read back without any complaint.
  EXPECT_EQ(log.Text(), "");
  int n = 0;
  for (const auto& key : odd) {
    EXPECT_EQ(reloaded.GetInt(key), n++) << key;
    EXPECT_EQ(reloaded.GetString("value of " + key), key) << key;
  }
}

TEST(Settings, TextThatIsNotUtf8IsRefusedAndChangesNothing) {
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  Settings settings(file);
  ASSERT_TRUE(settings.SetString("name", "Ash"));
  LogCapture log;
  // In order: a byte UTF-8 never uses, a sequence cut short, an overlong form, a surrogate
  // (U+D800) and a value past U+10FFFF.
  for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(settings.SetString("name", bad));
    EXPECT_FALSE(settings.SetInt(bad, 1));
  }
  EXPECT_EQ(settings.GetString("name"), "Ash");
  // Read from disk again, since a refused change must not touch the file either.
  EXPECT_EQ(Settings(file).GetString("name"), "Ash");
}

TEST(Settings, SetReplacesAcrossTypesAndDeletesAreSaved) {
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  Settings settings(file);
  settings.SetInt("quality", 2);
  // A key holds one value of one type, so the text replaces the int instead of standing beside it.
  settings.SetString("quality", "high");
  settings.SetInt("a", 1);
  settings.SetInt("b", 2);
  EXPECT_EQ(settings.GetInt("quality"), std::nullopt);
  EXPECT_EQ(Settings(file).GetString("quality"), "high");

  EXPECT_TRUE(settings.DeleteKey("a"));
  // Deleting an absent key is a success, as the key is gone either way.
  EXPECT_TRUE(settings.DeleteKey("never there"));
  Settings afterDelete(file);
  EXPECT_FALSE(afterDelete.HasKey("a"));
  EXPECT_EQ(afterDelete.GetInt("b"), 2);

  EXPECT_TRUE(settings.DeleteAll());
  Settings afterDeleteAll(file);
  EXPECT_FALSE(afterDeleteAll.HasKey("b"));
  EXPECT_FALSE(afterDeleteAll.HasKey("quality"));
}

TEST(Settings, MissingFileIsEmptyAndSilent) {
  TempFolder dir;
  LogCapture log;
  Settings settings(dir.path / "settings.toml");
  EXPECT_FALSE(settings.HasKey("anything"));
  EXPECT_EQ(log.Text(), "");
  // Loading alone must not create the file; only a change does.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "settings.toml"));
}

TEST(Settings, DamagedFileGivesDefaultsOneWarningAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string content;
  };
  // Some of these are valid TOML but hold what the store has no type or range for, such as a
  // boolean or 3000000000, which is past the int maximum of 2147483647. They are treated just like
  // broken syntax.
  const Case cases[] = {
      {"garbage bytes", std::string("\x00\xff\xfe\x13garbage\x80", 11)},
      {"truncated string", "\"volume\" = 0.5\n\"name\" = \"As"},
      {"truncated key", "\"volume\" = 0.5\n\"na"},
      {"duplicate key", "a = 1\na = 2\n"},
      {"boolean", "music = true\n"},
      {"array", "levels = [1, 2]\n"},
      {"table", "[audio]\nvolume = 0.5\n"},
      {"inline table", "audio = { volume = 0.5 }\n"},
      {"date", "installed = 2024-01-01\n"},
      {"int too big for an int", "coins = 3000000000\n"},
      {"float too big for a float", "scale = 1e300\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const auto file = dir.path / "settings.toml";
    std::ofstream(file, std::ios::binary) << c.content;
    LogCapture log;
    Settings settings(file);
    // One bad entry costs the whole file: in "truncated string" the volume line is intact and
    // comes first, yet it is dropped too.
    EXPECT_FALSE(settings.HasKey("volume"));
    EXPECT_FALSE(settings.HasKey("a"));
    const auto warnings = log.Lines("warning");
    // Has to stop the test here, because warnings[0] is read next.
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    EXPECT_THAT(warnings[0], HasSubstr(file.string()));
    EXPECT_EQ(log.Lines("error").size(), 0u) << log.Text();
    EXPECT_EQ(ReadFile(dir.path / "settings.toml.bad"), c.content);

    // The next change starts a clean file and leaves the damaged one alone.
    EXPECT_TRUE(settings.SetInt("coins", 5));
    EXPECT_EQ(Settings(file).GetInt("coins"), 5);
    EXPECT_EQ(ReadFile(dir.path / "settings.toml.bad"), c.content);
  }
}

// Larger than a settings file can be: damaged, not read into memory.
TEST(Settings, AHugeFileIsDamagedAndAFileLinkIsNotFollowed) {
  TempFolder dir;
  const auto file = dir.path / "settings.toml";
  std::ofstream(file, std::ios::binary) << "a = 1\n";
  // Sets the length without writing the content: 64 << 30 bytes is 64 GiB. The wide type keeps the
  // shift from overflowing an int.
  std::filesystem::resize_file(file, std::uintmax_t{64} << 30);
  {
    LogCapture log;
    Settings settings(file);
    EXPECT_EQ(log.Lines("warning").size(), 1u) << log.Text();
    EXPECT_TRUE(std::filesystem::exists(dir.path / "settings.toml.bad"));
  }
  const auto elsewhere = dir.path / "elsewhere.toml";
  std::ofstream(elsewhere, std::ios::binary) << "a = 1\n";
  // Works only because the huge file was moved, not copied, to the .bad name: create_symlink
  // throws if the path is still taken.
  std::filesystem::create_symlink(elsewhere, file);
  LogCapture log;
  Settings settings(file);
  EXPECT_FALSE(settings.HasKey("a"));
  // at(0) throws when there is no warning, so the test fails instead of reading past the end.
  EXPECT_THAT(log.Lines("warning").at(0), HasSubstr("symbolic link"));
}

TEST(Settings, AFailedWriteKeepsTheValueAndTheNextChangeWritesIt) {
  TempFolder dir;
  // "sub" is not created yet, which makes the first save fail.
  const auto file = dir.path / "sub" / "settings.toml";
  Settings settings(file);
  {
    LogCapture log;
    EXPECT_FALSE(settings.SetInt("coins", 3));  // its folder does not exist yet
    EXPECT_EQ(log.Lines("error").size(), 1u);
  }
  // The failed write returned false, but the value stays in memory for this run.
  EXPECT_EQ(settings.GetInt("coins"), 3);
  ASSERT_TRUE(EnsureDirectory(file.parent_path()));
  EXPECT_TRUE(settings.SetInt("coins", 3));  // same value, but the file is still behind
  EXPECT_EQ(Settings(file).GetInt("coins"), 3);
}

TEST(Settings, InMemoryModeWritesNothing) {
  // Without a path there is nothing to write, so setting a value and Save both report success.
  Settings settings;
  EXPECT_TRUE(settings.SetFloat("volume", 0.25f));
  EXPECT_EQ(settings.GetFloat("volume"), 0.25f);
  EXPECT_TRUE(settings.File().empty());
  EXPECT_TRUE(settings.Save());
}

}  // namespace
}  // namespace engine
