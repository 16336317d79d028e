// The atlas cache: reused only while it matches what the atlas is made from, rebuilt
// (and written over) when it is damaged or stale, and never different from a fresh build.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiPictures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(FH_SOURCE_DIR) / "data/ui/pictures.toml";

class UiAtlasCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs of other checkouts on the same machine, running the
    // same test at the same time, out of this one's folder.
    folder = fs::temp_directory_path() /
             ("fh-atlas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    cache = folder / "atlas.cache";
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<char> CacheBytes() const {
    std::ifstream in(cache, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteCache(const std::vector<char>& bytes) const {
    std::ofstream(cache, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<long>(bytes.size()));
  }

  fs::path folder, cache;
  UiFonts fonts;
  PictureTable pictures = LoadPictures(kPictures);
};

void ExpectSameAtlas(const UiAtlas& a, const UiAtlas& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  EXPECT_TRUE(a.Pixels() == b.Pixels());
  for (const auto face : {FontFace::Sans, FontFace::SansBold, FontFace::SansMono}) {
    for (const char32_t cp : {U'A', U'g', U' ', U'\u00D7', U'\u2605', U'\u4E00'}) {
      const UiAtlas::Entry* x = a.Glyph(face, cp);
      const UiAtlas::Entry* y = b.Glyph(face, cp);
      ASSERT_EQ(x == nullptr, y == nullptr) << static_cast<int>(cp);
      if (x) {
        EXPECT_EQ(std::memcmp(x, y, sizeof *x), 0) << static_cast<int>(cp);
      }
    }
  }
  for (const PictureDef& picture : LoadPictures(kPictures).pictures) {
    const UiAtlas::Entry* x = a.Picture(picture.name);
    const UiAtlas::Entry* y = b.Picture(picture.name);
    ASSERT_TRUE(x && y) << picture.name;
    EXPECT_EQ(std::memcmp(x, y, sizeof *x), 0) << picture.name;
  }
  EXPECT_EQ(b.Picture("no such picture"), nullptr);
}

// The first launch writes the cache and the next reads it back, the same atlas to the byte.
TEST_F(UiAtlasCache, AReadCacheGivesTheAtlasAFreshBuildGives) {
  ASSERT_FALSE(pictures.pictures.empty());
  const UiAtlas fresh(fonts, pictures);
  const UiAtlas first(fonts, pictures, cache);
  EXPECT_FALSE(first.FromCache());
  ASSERT_TRUE(fs::exists(cache));
  const UiAtlas second(fonts, pictures, cache);
  EXPECT_TRUE(second.FromCache());
  ExpectSameAtlas(fresh, first);
  ExpectSameAtlas(fresh, second);
  // Only the cache itself is left in the folder: no temporary file survives the write.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Damage of any kind is never trusted: the atlas is built again, matches a fresh build,
// and the cache is written whole again so the launch after reads it.
TEST_F(UiAtlasCache, ADamagedCacheIsBuiltAgainAndRewritten) {
  const UiAtlas fresh(fonts, pictures, cache);
  const std::vector<char> good = CacheBytes();
  ASSERT_GT(good.size(), 100u);
  const std::vector<std::pair<const char*, std::function<std::vector<char>()>>> damages = {
      {"empty", [] { return std::vector<char>{}; }},
      {"cut short", [&] { return std::vector<char>(good.begin(), good.begin() + good.size() / 2); }},
      {"a flipped pixel",
       [&] {
         auto bytes = good;
         bytes[bytes.size() - 10] ^= 0x40;
         return bytes;
       }},
      {"a flipped count",
       [&] {
         auto bytes = good;
         bytes[40] ^= 0x7F;
         return bytes;
       }},
      {"another file", [] { return std::vector<char>(5000, 'x'); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    WriteCache(damage());
    const UiAtlas rebuilt(fonts, pictures, cache);
    EXPECT_FALSE(rebuilt.FromCache());
    ExpectSameAtlas(fresh, rebuilt);
    EXPECT_TRUE(CacheBytes() == good);
  }
}

// A cache made from other content is stale: a changed picture table is built afresh.
TEST_F(UiAtlasCache, ACacheOfOtherPicturesIsStale) {
  const UiAtlas original(fonts, pictures, cache);
  PictureTable changed = pictures;
  ASSERT_FALSE(changed.pictures.back().name.empty());
  changed.pictures.back().name += "2";
  const UiAtlas rebuilt(fonts, changed, cache);
  EXPECT_FALSE(rebuilt.FromCache());
  EXPECT_NE(rebuilt.Picture(changed.pictures.back().name), nullptr);
  EXPECT_TRUE(UiAtlas(fonts, changed, cache).FromCache());
  EXPECT_FALSE(UiAtlas(fonts, pictures, cache).FromCache());
}

// A folder the cache cannot be written to costs only the saving: the atlas still builds.
TEST_F(UiAtlasCache, AnUnwritableCacheStillBuildsTheAtlas) {
  const UiAtlas atlas(fonts, pictures, folder / "missing folder" / "atlas.cache");
  EXPECT_FALSE(atlas.FromCache());
  EXPECT_GT(atlas.Width(), 0);
  EXPECT_FALSE(fs::exists(folder / "missing folder"));
}

// A FIFO in the cache's place is not waited on: the atlas builds and the cache replaces it.
TEST_F(UiAtlasCache, AFifoInPlaceOfTheCacheDoesNotHoldTheStart) {
  ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
  EXPECT_FALSE(UiAtlas(fonts, pictures, cache).FromCache());
  EXPECT_TRUE(fs::is_regular_file(cache));
  EXPECT_TRUE(UiAtlas(fonts, pictures, cache).FromCache());
}

}  // namespace
}  // namespace engine
