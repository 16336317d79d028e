/*
 * Checks two HTTP parsing helpers with tables of inputs: one looks at raw header bytes before any
 * parsing, the other splits and decodes a request target into a path and query pairs.
 */
#include <gtest/gtest.h>

#include "server/HttpRules.h"

TEST(HttpRules, FindsTheFramingFaultsOfAHeaderAsReceived) {
  const std::string line = "POST /v1/players HTTP/1.1\r\nHost: fernhollow\r\n";
  const struct {
    std::string fields;
    // Refusal goes by exact form, not value: one space or tab before the digits passes, two spaces
    // do not, and a second length is refused even when both say 13.
    bool refused;
  } cases[] = {
      {"Content-Length: 13\r\n", false},
      {"content-length:13\r\n", false},
      {"Content-Length:\t13\r\n", false},
      {"X-Content-Length: +1\r\n", false},
      {"Content-Length: +13\r\n", true},
      {"Content-Length:  13\r\n", true},
      {"Content-Length: 13 \r\n", true},
      {"Content-Length: 13abc\r\n", true},
      {"Content-Length: 13, 13\r\n", true},
      {"Content-Length: \r\n", true},
      {"Content-Length: 13\r\nCONTENT-LENGTH: 13\r\n", true},
      {"X-Note: a\r\n folded\r\n", true},
      {"X-Note: a\r\n\tfolded\r\n", true},
  };
  for (const auto& c : cases) {
    // An empty result means no fault; the extra CRLF ends the header block.
    EXPECT_EQ(!server::RawHeaderFault(line + c.fields + "\r\n").empty(), c.refused) << c.fields;
  }
}

TEST(HttpRules, DecodesTheTargetsPathAndQuery) {
  const struct {
    const char* target;
    bool ok;
    const char* path;
    std::multimap<std::string, std::string> query;
  } cases[] = {
      {"/v1/boards/best_score/top?limit=10", true, "/v1/boards/best_score/top", {{"limit", "10"}}},
      {"/v1/admin/players?query=Fox+12%21", true, "/v1/admin/players", {{"query", "Fox 12!"}}},
      {"/v1/admin/players/a%2Bb/scores", true, "/v1/admin/players/a+b/scores", {}},
      {"/x?a=1&&b&a=2", true, "/x", {{"a", "1"}, {"b", ""}, {"a", "2"}}},
      {"/x?", true, "/x", {}},
      {"/x%4", false, "", {}},
      {"/x?q=%g0", false, "", {}},
      {"x", false, "", {}},
      {"*", false, "", {}},
  };
  for (const auto& c : cases) {
    std::string path;
    std::multimap<std::string, std::string> query;
    EXPECT_EQ(server::DecodeTarget(c.target, path, query), c.ok) << c.target;
    if (!c.ok) continue;
    EXPECT_EQ(path, c.path) << c.target;
    // Multimaps keep equal keys in insertion order, so a=1 must be stored before a=2 for this to
    // hold.
    EXPECT_EQ(query, c.query) << c.target;
  }
}
