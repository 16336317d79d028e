/*
 * Runs a table of listen texts through the parser, comparing host and port only for accepted ones,
 * so a refused text may leave either in any state.
 */
#include <gtest/gtest.h>

#include "server/HttpServer.h"

TEST(ListenOption, TakesHostAndPortAndRefusesAnythingElse) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"[::1]:443", true, "::1", 443},
      {"0.0.0.0:0", true, "0.0.0.0", 0},
      {"localhost", false, "", 0},
      {":8080", false, "", 0},
      {"host:", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:-1", false, "", 0},
      {"host:80x", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    // Starting at -1 shows that an accepted port 0 was really written.
    int port = -1;
    EXPECT_EQ(server::ParseListen(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}
