/*
 * Covers sharing a picture to the desktop: finding the user's pictures folder from the text of a
 * user-dirs file, then copying the picture there. The copying test points HOME at a temporary
 * folder, so the real home is not touched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "../../support/ScopedEnv.h"
#include "../../support/TempFolder.h"
#include "engine/platform/Files.h"
#include "engine/sdl/DesktopShare.h"

namespace engine {
namespace {

using test_support::ScopedEnv;

TEST(DesktopShare, PicturesFolderIsTheUserDirsEntryOrHomePictures) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // Only an absolute entry other than the home folder itself is used; $HOME is replaced by the
  // given home, and leading spaces and a CRLF ending are tolerated. Everything else gives Pictures
  // under home.
  const Case cases[] = {
      {"", "/home/p/Pictures"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
      {"  XDG_PICTURES_DIR=\"/data/pics\"\r\n", "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p/Pictures"},  // switched off: the home folder
      {"XDG_PICTURES_DIR=\"relative/pics\"\n", "/home/p/Pictures"},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesFolderFrom(c.file, "/home/p").string(), c.expected) << c.file;
}

TEST(DesktopShare, CopiesThePictureUnderAFreeNameAndNeverReplacesOne) {
  test_support::TempFolder home;
  const ScopedEnv homeEnv("HOME", home.path.c_str());
  const ScopedEnv configEnv("XDG_CONFIG_HOME", nullptr);
  const std::filesystem::path picture = home.path / "shot_1.png";
  std::ofstream(picture) << "new";
  std::filesystem::create_directories(home.path / "Pictures");
  // The name is already taken, so the copy must move on to shot_1-2.png, and the differing
  // contents show which file is which.
  std::ofstream(home.path / "Pictures" / "shot_1.png") << "old";

  const DesktopShareResult first = ShareToDesktop(picture, "link");
  EXPECT_EQ(first.copiedTo, home.path / "Pictures" / "shot_1-2.png") << first.problem;
  EXPECT_EQ(ReadFile(first.copiedTo), "new");
  EXPECT_EQ(ReadFile(home.path / "Pictures" / "shot_1.png"), "old");
  EXPECT_FALSE(first.textOnClipboard) << "no window, no clipboard";

  const DesktopShareResult missing = ShareToDesktop(home.path / "gone.png", "link");
  EXPECT_TRUE(missing.copiedTo.empty());
  EXPECT_FALSE(missing.problem.empty());
}

}  // namespace
}  // namespace engine
