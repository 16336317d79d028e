#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/Api.h"

// Texts written into answers without a JSON tree read back as they were.
TEST(AppendJsonString, WritesTextsThatReadBackUnchanged) {
  const std::string texts[] = {"",          "Fox 12",   "say \"hi\"",    "back\\slash",
                               "tab\there", "\x01\x1f", "Zoë 🦊 狐", "'); DROP TABLE players;--",
                               "</script>"};
  for (const auto& text : texts) {
    std::string out;
    server::AppendJsonString(out, text);
    const auto parsed = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << out;
    EXPECT_EQ(parsed.get<std::string>(), text) << out;
  }
  std::string broken;
  server::AppendJsonString(broken, "bad \xff byte");  // not UTF-8: still a JSON text
  EXPECT_TRUE(nlohmann::json::parse(broken, nullptr, false).is_string()) << broken;
}
