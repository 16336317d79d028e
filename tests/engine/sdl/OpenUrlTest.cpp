/*
 * Pins down which addresses may be handed to the system for opening, and that a refused one leaves
 * exactly one warning in the log.
 */
#include <gtest/gtest.h>

#include "../../support/LogCapture.h"
#include "engine/sdl/OpenUrl.h"

namespace engine {
namespace {

TEST(OpenUrl, OnlyHttpsAddressesAreOpenable) {
  // The first element is a std::string so that a NUL can sit inside it: 20 characters of address,
  // the NUL and an x make the explicit length 22. A plain literal would stop at the NUL and look
  // like a good address. The last case is 2120 characters long and is refused for its length
  // alone.
  const std::pair<std::string, bool> cases[] = {
      {"https://example.com", true},
      {"https://example.com/privacy?lang=en#top", true},
      {"http://example.com/privacy", false},  // could be changed on the way
      {"HTTPS://Example.com/a%20b", true},
      {"https://example.com:8080/path_(x)~", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"steam://run/1", false},
      {"example.com", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/`cmd`", false},
      {"https://example.com/\n--flag", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\xc3\xa9", false},
      {"https://example.com/" + std::string(2100, 'a'), false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(IsOpenableUrl(url), openable) << url;
}

TEST(OpenUrl, RefusedUrlIsNotOpenedAndIsLogged) {
  test_support::LogCapture log;
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_EQ(log.Lines("warning").size(), 1u) << log.Text();
}

}  // namespace
}  // namespace engine
