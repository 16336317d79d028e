// A render texture hands uploads to whatever backend stands behind it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Stands in for a real backend: it notes every upload before answering with the preset verdict, so
// a refused upload still leaves a trace.
class RecordingBacking final : public RenderTexture::Backing {
 public:
  explicit RecordingBacking(bool accepts) : accepts(accepts) {}
  bool Upload(const RenderTexture& texture, const Bitmap& picture) override {
    // Reads the size during the call: a 1x1 texture given a 3x2 picture must already report 3x2
    // here for the first test to pass.
    sizes.push_back({texture.Width(), texture.Height()});
    pixels = picture.rgba;
    return accepts;
  }
  bool accepts;
  std::vector<std::pair<int, int>> sizes;  // the texture's size at each upload
  std::vector<std::uint8_t> pixels;
};

// The byte count is separate from the size so that a test can make them disagree: 2x2 at four
// bytes a pixel needs 16, and 15 falls one short.
Bitmap Picture(int width, int height, std::size_t bytes) {
  return {.width = width, .height = height, .rgba = std::vector<std::uint8_t>(bytes, 7)};
}

TEST(RenderTexture, UploadsGoToTheBackingAtThePicturesSize) {
  auto made = std::make_unique<RecordingBacking>(true);
  // Taken before the move, since the texture owns the backing afterwards; the reference holds as
  // long as the texture keeps it.
  RecordingBacking& backing = *made;
  RenderTexture texture(1, 1, std::move(made));
  ASSERT_TRUE(texture.Upload(Picture(3, 2, 24)));
  EXPECT_EQ(texture.Width(), 3);
  EXPECT_EQ(texture.Height(), 2);
  EXPECT_EQ(backing.sizes, (std::vector<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(backing.pixels.size(), 24u);
}

TEST(RenderTexture, RefusesWhatNoBackendCanShow) {
  struct Case {
    const char* name;
    Bitmap picture;
    bool backed;
    bool accepts;
    // Upload returns false in every case, so only this tells a refusal by the backend from one
    // made before reaching it.
    bool reachesBackend;
  };
  const Case cases[] = {
      {"no backend behind it", Picture(2, 2, 16), false, true, false},
      {"the backend refuses it", Picture(2, 2, 16), true, false, true},
      {"an empty picture", Picture(0, 0, 0), true, true, false},
      {"fewer bytes than pixels", Picture(2, 2, 15), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderTexture texture(5, 5);
    RecordingBacking* backing = nullptr;
    if (c.backed) {
      auto made = std::make_unique<RecordingBacking>(c.accepts);
      backing = made.get();
      texture.SetBacking(std::move(made));
    }
    EXPECT_FALSE(texture.Upload(c.picture));
    // Stays null in the case without a backend, where there are no uploads to count.
    if (backing) {
      EXPECT_EQ(backing->sizes.size(), c.reachesBackend ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace engine
