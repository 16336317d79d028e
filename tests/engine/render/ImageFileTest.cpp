// Captures saved as PNG: the file is a PNG of the image's size, and bad input is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/render/ImageFile.h"

namespace engine {
namespace {

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

TEST(SavePng, WritesAPngOfTheImagesSize) {
  Bitmap image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0)};
  image.rgba[0] = 255;  // the top-left pixel red
  image.rgba[3] = 255;
  const auto path =
      std::filesystem::temp_directory_path() / ("fernhollow-png-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(SavePng(image, path));
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  ASSERT_TRUE(in);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head.begin()));
  // The first chunk is IHDR with the width and height.
  EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian(&head[16]), 3u);
  EXPECT_EQ(BigEndian(&head[20]), 2u);
  std::filesystem::remove(path);
}

TEST(SavePng, RefusesEmptyOrMismatchedImagesAndUnwritablePaths) {
  test::LogCapture log;
  const auto path = std::filesystem::temp_directory_path() / "fernhollow-never-written.png";
  EXPECT_FALSE(SavePng(Bitmap{}, path));
  EXPECT_FALSE(SavePng(Bitmap{4, 4, std::vector<std::uint8_t>(10)}, path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(SavePng(Bitmap{1, 1, {1, 2, 3, 4}}, "/no/such/folder/capture.png"));
  EXPECT_EQ(log.Count("[error]"), 3) << log.Text();
}

}  // namespace
}  // namespace engine
