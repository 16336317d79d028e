/*
 * Checks which links an opener accepts and which launcher gets them. An https link goes to the
 * first launcher as text and the one allowed local page to the second as a path; other links are
 * refused with a warning. The launchers here only record what they are given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/LogCapture.h"
#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {

TEST(UrlOpener, OpensHttpsAndTheOneLocalPageOnly) {
  std::vector<std::string> web;
  std::vector<std::filesystem::path> pages;
  // push_back returns nothing, so the comma supplies the true that reports a successful launch.
  UrlOpener opener([&](const std::string& url) { return web.push_back(url), true; },
                   [&](const std::filesystem::path& page) { return pages.push_back(page), true; });
  // The URL has the space as %20, while the launcher must get the plain path back.
  opener.AllowLocalPage("/opt/fern hollow/data/privacy.html");
  EXPECT_EQ(opener.LocalPageUrl(), "file:///opt/fern%20hollow/data/privacy.html");

  test_support::LogCapture log;
  EXPECT_TRUE(opener.Open("https://news.example/spring"));
  EXPECT_TRUE(opener.Open("file:///opt/fern%20hollow/data/privacy.html"));
  for (const char* refused :
       {"http://news.example", "file:///etc/passwd", "file:///opt/fern%20hollow/data/other.html",
        "javascript:alert(1)", "market://details?id=x", "", "https://"})
    EXPECT_FALSE(opener.Open(refused)) << refused;
  EXPECT_EQ(web, std::vector<std::string>{"https://news.example/spring"});
  EXPECT_EQ(pages, std::vector<std::filesystem::path>{"/opt/fern hollow/data/privacy.html"});
  // One warning for each of the seven refused links, and none for the two that opened.
  EXPECT_EQ(log.Lines("warning").size(), 7u) << log.Text();
  EXPECT_EQ(log.Count("Opening URL: "), 2);
}

TEST(UrlOpener, WithoutLaunchersAcceptedLinksAreOnlyLogged) {
  UrlOpener opener;
  test_support::LogCapture log;
  EXPECT_TRUE(opener.Open("https://news.example"));
  EXPECT_FALSE(opener.Open("file:///anything")) << "no local page was allowed";
  EXPECT_EQ(log.Lines("info"), std::vector<std::string>{"Opening URL: https://news.example"});
}

}  // namespace
}  // namespace engine
