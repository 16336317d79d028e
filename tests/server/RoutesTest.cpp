/*
 * Tests the lookup that turns a method and path into a route, then walks the route table itself
 * for repeated entries and absent handlers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "server/Routes.h"

using server::FindRoute;

TEST(Routes, FindTheRouteByMethodAndPathAndHandTheVariableSegmentOver) {
  struct Case {
    const char* method;
    const char* path;
    // 0 means a route was found, 405 that the path is known but not for this method, and 404 that
    // no pattern fits. A 405 still carries the pattern and the variable segment; a 404 leaves both
    // empty.
    int status;
    const char* pattern;
    const char* param;
  };
  const Case cases[] = {
      {"GET", "/v1/boards/best_score/top", 0, "/v1/boards/{board}/top", "best_score"},
      {"POST", "/v1/boards/max_area/scores", 0, "/v1/boards/{board}/scores", "max_area"},
      {"GET", "/v1/boards//around-me", 0, "/v1/boards/{board}/around-me", ""},
      {"DELETE", "/v1/admin/players/abc/scores", 0, "/v1/admin/players/{id}/scores", "abc"},
      {"PATCH", "/v1/players/me", 0, "/v1/players/me", ""},
      {"GET", "/v1/boards/best_score/scores", 405, "/v1/boards/{board}/scores", "best_score"},
      {"DELETE", "/v1/players/me", 405, "/v1/players/me", ""},
      {"GET", "/v1/players/", 404, "", ""},
      {"GET", "/v1/boards/best_score/bottom", 404, "", ""},
      {"GET", "/v1/boards/best_score/top/more", 404, "", ""},
      {"GET", "healthz", 404, "", ""},
      {"GET", "/", 404, "", ""},
      {"GET", "", 404, "", ""},
  };
  for (const auto& c : cases) {
    const auto match = FindRoute(c.method, c.path);
    EXPECT_EQ(match.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(match.pattern, c.pattern) << c.method << " " << c.path;
    EXPECT_EQ(match.param, c.param) << c.method << " " << c.path;
    // A 405 names a pattern yet has no route, so callers must not take a filled pattern as a
    // match.
    EXPECT_EQ(match.route != nullptr, c.status == 0) << c.method << " " << c.path;
  }
}

TEST(Routes, EachMethodAndPatternIsInTheTableOnce) {
  std::set<std::string> seen;
  for (const auto& route : server::Routes()) {
    // insert reports false in second when the same method and pattern came earlier.
    EXPECT_TRUE(seen.insert(std::string(route.method) + " " + std::string(route.pattern)).second)
        << route.method << " " << route.pattern;
    EXPECT_NE(route.handler, nullptr) << route.pattern;
  }
}
