// The interface as the game's clients and the operator use it, against both stores.

#include <atomic>
#include <ctime>
#include <latch>
#include <thread>

#include "ServiceFixture.h"
#include "server/RemoteConfig.h"

using nlohmann::json;
using test_support::Answer;
using test_support::kAdminToken;
using test_support::ServiceOnStore;

namespace {

// Calls a Service directly and checks its answers, once with an SQLite store and once with
// PostgreSQL. The fixture opens the service with its rate limits off and a sync interval of 0, and
// Call turns a method, target, body and token into a request and gives back the status and the
// parsed JSON. Tests of limits, quotas or pages from memory change options first and then call
// Open, which builds a new service from them. Open also plays a restart: what only memory held is
// gone, what the store kept must still be there. Further instances are stores opened on the same
// database.
std::vector<std::string> Names(const Answer& page) {
  std::vector<std::string> names;
  for (const auto& e : page.body["entries"])
    names.push_back(e["display_name"].get<std::string>() + "#" + std::to_string(e["rank"].get<int>()));
  return names;
}

}  // namespace

TEST_P(ServiceOnStore, PlayerRegistersReadsAndRenamesItself) {
  const auto fox = Register("  Fox 12  ");
  EXPECT_EQ(fox.token.size(), 64u);
  auto me = Call("GET", "/v1/players/me", "", fox.token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["display_name"], "Fox 12");  // trimmed
  EXPECT_EQ(me.body["player_id"], fox.id);

  EXPECT_EQ(Call("PATCH", "/v1/players/me", json{{"display_name", "Hare 3"}}, fox.token).status, 200);
  EXPECT_EQ(Call("GET", "/v1/players/me", "", fox.token).body["display_name"], "Hare 3");

  // A name that looks like SQL is only a name.
  const std::string sly = "'); DROP TABLE players;--";
  // At 25 characters the text is within the 32 allowed, so it is taken as it stands and must come
  // back unchanged.
  EXPECT_EQ(Call("PATCH", "/v1/players/me", json{{"display_name", sly}}, fox.token).status, 200);
  EXPECT_EQ(Call("GET", "/v1/players/me", "", fox.token).body["display_name"], sly);
  EXPECT_EQ(Register("Owl 1").token.size(), 64u);  // the table is still there
}

// Boards show names from memory: a rename shows at once on the instance that made it and,
// through the store, on another one on the same database.
TEST_P(ServiceOnStore, ARenameShowsOnTheBoardsOfEveryInstance) {
  const auto fox = Register("Fox");
  // Fox is put on two boards because the rename has to reach the name shown on each, not only the
  // board read first.
  ASSERT_EQ(Upload(fox, "best_score", 10).status, 200);
  ASSERT_EQ(Upload(fox, "max_area", 10).status, 200);
  auto otherStore = server::OpenStore(Db(), 2);
  server::Service other(*otherStore, options);
  // The return type is deduced as a JSON value, so a copy leaves the lambda and not a reference
  // into an answer that is about to be destroyed.
  auto topName = [](server::Service& s, const char* board) {
    return CallOn(s, "GET", std::string("/v1/boards/") + board + "/top").body["entries"][0]["display_name"];
  };
  // Read once before the rename, so that the other instance has already shown the old name.
  // Otherwise its first look at the board would load the new name and prove nothing about
  // replacing a remembered one.
  EXPECT_EQ(topName(other, "best_score"), "Fox");
  EXPECT_EQ(Call("PATCH", "/v1/players/me", json{{"display_name", "Red Fox"}}, fox.token).status, 200);
  for (const char* board : {"best_score", "max_area"}) {
    EXPECT_EQ(topName(*service, board), "Red Fox") << board;
    EXPECT_EQ(topName(other, board), "Red Fox") << board;
  }
  EXPECT_EQ(CallOn(other, "POST", "/v1/profiles", json{{"player_ids", {fox.id}}}, fox.token)
                .body["profiles"][0]["display_name"],
            "Red Fox");
  EXPECT_EQ(CallOn(other, "GET", "/v1/players/me", "", fox.token).body["display_name"], "Red Fox");
}

TEST_P(ServiceOnStore, RefusesDisplayNamesThatCannotBeShown) {
  const auto fox = Register("Fox");
  // The status is the one for registering. Length is judged after trimming: 32 spaces, Bee and 40
  // spaces are 75 bytes but a name of three letters, while 33 letters are one too many.
  const struct {
    std::string name;
    int status;
  } cases[] = {
      {"", 422},
      {"    ", 422},
      {std::string(33, 'a'), 422},
      {std::string(32, 'a'), 201},
      {"\xc3\xa9l\xc3\xa9phant \xe2\x98\x85", 201},  // accents and a star are characters like any
      {std::string(32, ' ') + "Bee" + std::string(40, ' '), 201},
      {"Tab\there", 422},
      {"line\nbreak", 422},
      {"bell\x07", 422},
      {"c1\xc2\x85", 422},
      {"bad\xff", 400},       // not UTF-8: the JSON itself is malformed
      {"\xed\xa0\x80", 400},  // a lone surrogate
      // Nothing to see, or something that changes the row without being seen.
      {"\xe2\x80\x8b", 422},      // a zero-width space alone
      {"Fox\xe2\x80\x8b", 422},   // ... or beside a name
      {"\xef\xbb\xbf", 422},      // a byte order mark
      {"\xc2\xa0\xc2\xa0", 422},  // no-break spaces only
      {"\xcc\x81\xcc\x88", 422},  // combining marks only
      {"\xe3\x85\xa4", 422},      // a Hangul filler
      {"Fox \xe2\x80\xae"
       "321",
       422},  // a right-to-left override
      {"a\xe2\x81\xa6"
       "b\xe2\x81\xa9",
       422},                              // a bidirectional isolate
      {"\xf0\x9f\xa6\x8a", 201},          // an emoji is a symbol
      {"\xe2\x9d\xa4\xef\xb8\x8f", 201},  // ... with its presentation selector
      {"Zoe\xcc\x88", 201},               // a mark after a letter
  };
  for (const auto& c : cases) {
    // Joined by hand so that bytes that are not valid UTF-8 reach the service as they are; dump
    // would throw on them.
    const std::string body = "{\"display_name\":\"" + c.name + "\"}";
    std::string escaped = body;
    // Control characters must be escaped in JSON text to reach the name check at all.
    if (c.name.find_first_of("\t\n\x07") != std::string::npos)
      escaped = json{{"display_name", c.name}}.dump();
    // The failure text replaces invalid bytes, since dump's default handling would throw on the
    // malformed names among the cases.
    EXPECT_EQ(Call("POST", "/v1/players", escaped).status, c.status)
        << json(c.name).dump(-1, ' ', false, json::error_handler_t::replace);
    const int patched = Call("PATCH", "/v1/players/me", escaped, fox.token).status;
    // A rename follows the same rules as a registration, and only success differs: 200 for a
    // change where a new player gets 201.
    EXPECT_EQ(patched, c.status == 201 ? 200 : c.status);
  }
}

TEST_P(ServiceOnStore, RefusesControlCharactersInEveryTextAlikeOnBothStores) {
  const auto fox = Register("Fox");
  // Made with a count, because a string built from a literal would stop at the NUL and be empty.
  const std::string nul(1, '\0');
  const auto event = [](const std::string& name, const std::string& key, const std::string& value) {
    return json{
        {"events", json::array({json{{"t", 1800000000}, {"name", name}, {"key", key}, {"value", value}}})}};
  };
  // Texts refused for a control character give 422 wherever they stand, even as the name of a JSON
  // member. The last two cases mark the other side of the rule: a line break in an event's value
  // and a tab in a notice are accepted.
  const struct {
    const char* what;
    std::string method;
    std::string target;
    json body;
    std::string token;
    int status;
  } cases[] = {
      {"NUL in a name", "POST", "/v1/players", json{{"display_name", "Fox" + nul + "y"}}, "", 422},
      {"NUL in a rename", "PATCH", "/v1/players/me", json{{"display_name", "Fox" + nul}}, fox.token, 422},
      {"NUL as an event's whole name", "POST", "/v1/events", event(nul, "k", "v"), fox.token, 422},
      {"NUL in an event's key", "POST", "/v1/events", event("n", "k" + nul, "v"), fox.token, 422},
      {"a bell in an event's value", "POST", "/v1/events", event("n", "k", "ring\x07"), fox.token, 422},
      {"a C1 control in an event's value", "POST", "/v1/events", event("n", "k", "c1\xc2\x9b"), fox.token,
       422},
      {"NUL in a profile's id", "POST", "/v1/profiles", json{{"player_ids", {fox.id + nul}}}, fox.token, 422},
      {"NUL in a member's name", "POST", "/v1/events", json{{"events", json::array()}, {"x" + nul, 1}},
       fox.token, 422},
      {"NUL in a notice", "PUT", "/v1/admin/config", json{{"other", "1,Hello" + nul}}, kAdminToken, 422},
      {"a line break in an event's value", "POST", "/v1/events", event("n", "k", "two\nlines"), fox.token,
       202},
      {"a tab in a notice", "PUT", "/v1/admin/config", json{{"other", "1,Hello\tthere"}}, kAdminToken, 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call(c.method, c.target, c.body, c.token).status, c.status) << c.what;
  }
  // The same byte in a query makes the request itself malformed, so the answer is 400 and not the
  // 422 of a JSON body.
  EXPECT_EQ(Call("GET", std::string("/v1/admin/players?query=Fo") + nul, "", kAdminToken).status, 400);
  // Nothing refused reached the store: one event (the line break) was kept.
  const auto counts = Call("GET", "/v1/admin/events?days=366", "", kAdminToken);
  ASSERT_EQ(counts.status, 200);
  ASSERT_EQ(counts.body["counts"].size(), 1u) << counts.body.dump();
  EXPECT_EQ(counts.body["counts"][0]["name"], "n");
  EXPECT_EQ(counts.body["counts"][0]["count"], 1);
}

TEST_P(ServiceOnStore, EachBoardKeepsEveryPlayersBestAndRanksTiesByWhoCameFirst) {
  const auto a = Register("A"), b = Register("B"), c = Register("C");
  // The answer carries the player's best and its rank, not what was just sent: A's 300 after 500
  // still answers 500, at rank 2 because B has 900 by then.
  EXPECT_EQ(Upload(a, "best_score", 500).body, (json{{"value", 500}, {"rank", 1}}));
  EXPECT_EQ(Upload(b, "best_score", 900).body, (json{{"value", 900}, {"rank", 1}}));
  EXPECT_EQ(Upload(a, "best_score", 300).body,
            (json{{"value", 500}, {"rank", 2}}));  // lower: nothing changes
  EXPECT_EQ(Upload(c, "best_score", 900).body,
            (json{{"value", 900}, {"rank", 2}}));  // equal: B was there first
  EXPECT_EQ(Upload(b, "best_score", 900).body,
            (json{{"value", 900}, {"rank", 1}}));  // again: B keeps its place
  // A's 1000 passes both entries of 900, so A moves from third place to first, B to second and C
  // to third.
  EXPECT_EQ(Upload(a, "best_score", 1000).body, (json{{"value", 1000}, {"rank", 1}}));
  EXPECT_EQ(Upload(a, "max_area", 4).body, (json{{"value", 4}, {"rank", 1}}));  // boards are separate

  const auto top = Call("GET", "/v1/boards/best_score/top?limit=10");
  ASSERT_EQ(top.status, 200);
  // Equal values do not share a rank: B and C both have 900, and the one who reached it first gets
  // 2, the other 3.
  EXPECT_EQ(Names(top), (std::vector<std::string>{"A#1", "B#2", "C#3"}));
  EXPECT_EQ(top.body["total"], 3);
  EXPECT_EQ(top.body["entries"][0],
            (json{{"player_id", a.id}, {"display_name", "A"}, {"value", 1000}, {"rank", 1}}));

  // The store is the truth: a restarted service ranks alike.
  Open();
  // The new service has no memory of who came first, so B can stand before C only if the order of
  // the tie was stored along with the values.
  EXPECT_EQ(Names(Call("GET", "/v1/boards/best_score/top?limit=10")),
            (std::vector<std::string>{"A#1", "B#2", "C#3"}));
  EXPECT_EQ(Upload(c, "best_score", 900).body, (json{{"value", 900}, {"rank", 3}}));
}

TEST_P(ServiceOnStore, RefusesValuesOutsideTheBoardsRange) {
  const auto a = Register("A");
  // Both ends of the range are accepted: 0 and 2147483647, the largest signed 32-bit number. A
  // number outside it or with a fraction is 422; a value that is missing or not a number, and a
  // body that is no JSON object, are 400.
  const struct {
    std::string body;
    int status;
  } cases[] = {
      {R"({"value": 0})", 200},
      {R"({"value": 2147483647})", 200},
      {R"({"value": 2147483648})", 422},
      {R"({"value": -1})", 422},
      {R"({"value": 12.5})", 422},
      {R"({"value": 1e300})", 422},
      {R"({"value": 99999999999999999999999})", 422},
      {R"({"value": "12"})", 400},
      {R"({})", 400},
      {R"([1])", 400},
      {R"({"value": 1)", 400},
      {"", 400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call("POST", "/v1/boards/best_score/scores", c.body, a.token).status, c.status) << c.body;
  }
  // The highest accepted value stands, so 2147483648 was neither stored nor cut down to fit.
  EXPECT_EQ(Call("GET", "/v1/boards/best_score/top").body["entries"][0]["value"], 2147483647);
  EXPECT_EQ(Call("POST", "/v1/boards/fastest/scores", R"({"value": 1})", a.token).status, 404);
  EXPECT_EQ(Call("GET", "/v1/boards/fastest/top").status, 404);
}

TEST_P(ServiceOnStore, PagesAroundThePlayerStayInsideTheBoard) {
  std::vector<Player> players;
  for (int i = 0; i < 9; ++i) {
    players.push_back(Register("P" + std::to_string(i + 1)));
    Upload(players.back(), "best_score", 900 - 100 * i);  // P1 first .. P9 last
  }
  // The page is laid around the player and moved inward at the ends of the board. Rank 5 with
  // limit 4 gives ranks 4 to 7, one above and two below. Rank 9 with limit 3 gives 7 to 9 instead
  // of a short page, and limit 20 gives all nine.
  const struct {
    int player;  // 0-based, rank = player + 1
    int limit;
    std::vector<std::string> expected;
  } cases[] = {
      {4, 3, {"P4#4", "P5#5", "P6#6"}},
      {4, 4, {"P4#4", "P5#5", "P6#6", "P7#7"}},
      {0, 3, {"P1#1", "P2#2", "P3#3"}},
      {8, 3, {"P7#7", "P8#8", "P9#9"}},
      {8, 1, {"P9#9"}},
      {2, 20, {"P1#1", "P2#2", "P3#3", "P4#4", "P5#5", "P6#6", "P7#7", "P8#8", "P9#9"}},
  };
  for (const auto& c : cases) {
    const auto page = Call("GET", "/v1/boards/best_score/around-me?limit=" + std::to_string(c.limit), "",
                           players[c.player].token);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(Names(page), c.expected) << "player " << c.player << " limit " << c.limit;
    EXPECT_EQ(page.body["total"], 9);
  }
  // Not on the board yet: no entries, and the board's size.
  const auto newcomer = Register("New");
  EXPECT_EQ(Call("GET", "/v1/boards/max_area/around-me", "", newcomer.token).body,
            (json{{"entries", json::array()}, {"total", 0}}));
  // 0 and 101 are too small and too large, and 5x shows that digits followed by other text are
  // refused, not read as 5.
  for (const char* limit : {"0", "101", "-1", "abc", "5x"}) {
    EXPECT_EQ(Call("GET", std::string("/v1/boards/best_score/top?limit=") + limit).status, 400) << limit;
  }
  EXPECT_EQ(Call("GET", "/v1/boards/best_score/top?limit=2").body["entries"].size(), 2u);
}

TEST_P(ServiceOnStore, ProfilesComeInTheOrderAskedAndSkipUnknownPlayers) {
  const auto a = Register("Ant"), b = Register("Bat");
  // Four ids give two profiles: nobody is left out without an error, and the second mention of Bat
  // adds nothing.
  const auto answer =
      Call("POST", "/v1/profiles", json{{"player_ids", {b.id, "nobody", a.id, b.id}}}, a.token);
  ASSERT_EQ(answer.status, 200);
  // Filled with push_back because the library may read a braced list as an object or as an array,
  // depending on what is in it.
  json expected = json::array();
  expected.push_back(json{{"player_id", b.id}, {"display_name", "Bat"}});
  expected.push_back(json{{"player_id", a.id}, {"display_name", "Ant"}});
  EXPECT_EQ(answer.body["profiles"], expected);
  EXPECT_EQ(Call("POST", "/v1/profiles", json{{"player_ids", {1, 2}}}, a.token).status, 400);
  // All 101 ids are the same known player, so the limit counts the ids as sent, before repeats are
  // dropped.
  EXPECT_EQ(
      Call("POST", "/v1/profiles", json{{"player_ids", std::vector<std::string>(101, a.id)}}, a.token).status,
      422);
}

TEST_P(ServiceOnStore, EveryPlayerRequestNeedsAKnownToken) {
  const auto a = Register("A");
  // As long as a real token, so it cannot be refused for its length and has to fail as unknown;
  // the text short below covers a token of the wrong length.
  const std::string unknown(64, 'a');
  for (const auto& [method, path] :
       std::vector<std::pair<std::string, std::string>>{{"GET", "/v1/players/me"},
                                                        {"PATCH", "/v1/players/me"},
                                                        {"POST", "/v1/boards/best_score/scores"},
                                                        {"GET", "/v1/boards/best_score/around-me"},
                                                        {"POST", "/v1/profiles"},
                                                        {"POST", "/v1/events"}}) {
    // Events may come without a token, but a token given must be known.
    if (path != "/v1/events") {
      EXPECT_EQ(Call(method, path, "{}").status, 401) << path;
    }
    // An empty object is no valid upload and would be 400 with a known token. The 401 shows that
    // the token is checked before the body.
    EXPECT_EQ(Call(method, path, "{}", unknown).status, 401) << path;
    EXPECT_EQ(Call(method, path, "{}", "short").status, 401) << path;
  }
  EXPECT_EQ(Call("GET", "/v1/players/me", "", a.token).status, 200);
  // The operator's interface wants the operator's token, not a player's.
  EXPECT_EQ(Call("PUT", "/v1/admin/config", "{}").status, 401);
  // A missing token is 401, while a token that is not the operator's is 403, whether it belongs to
  // a player or to nobody.
  EXPECT_EQ(Call("PUT", "/v1/admin/config", "{}", a.token).status, 403);
  EXPECT_EQ(Call("DELETE", "/v1/admin/players/" + a.id + "/scores", "", "wrong").status, 403);
  EXPECT_EQ(Call("GET", "/v1/admin/events", "", kAdminToken).status, 200);
}

TEST_P(ServiceOnStore, ServesTheRemoteConfigurationWithAnETagAndTheOperatorReplacesIt) {
  auto config = Call("GET", "/v1/config");
  ASSERT_EQ(config.status, 200);
  // Every key is served even when nothing was set for it, so this number has to change whenever a
  // key is added or removed.
  EXPECT_EQ(config.body.size(), 17u);
  EXPECT_EQ(config.body["config_version"], "0,Default0.1");
  EXPECT_EQ(config.body["leaderboard_fetch_limit"], "1,Default");
  std::string etag;
  for (const auto& [name, value] : config.raw.headers) {
    if (name == "ETag") etag = value;
  }
  ASSERT_FALSE(etag.empty());
  // The same request object is used twice: with the current tag it gets 304, and after the
  // operator's change, with the tag now out of date, it gets the full answer again.
  server::ApiRequest again{"GET", "/v1/config"};
  again.ifNoneMatch = etag;
  EXPECT_EQ(service->Handle(again).status, 304);

  const json replacement = {{"config_version", "1,Spring"},
                            {"any_announcement", "1,Big news,https://x.example"}};
  EXPECT_EQ(Call("PUT", "/v1/admin/config", replacement, kAdminToken).status, 200);
  config = Call("GET", "/v1/config");
  EXPECT_EQ(config.body["config_version"], "1,Spring");
  EXPECT_EQ(config.body["any_announcement"], "1,Big news,https://x.example");
  EXPECT_EQ(config.body["request_rating"], "0,Default");  // keys left out serve their default
  EXPECT_EQ(service->Handle(again).status, 200);          // the old ETag is stale

  // An unknown key and a text that is too long are 422, while a value that is no text at all is
  // 400.
  EXPECT_EQ(Call("PUT", "/v1/admin/config", json{{"colour", "1"}}, kAdminToken).status, 422);
  EXPECT_EQ(Call("PUT", "/v1/admin/config", json{{"other", 1}}, kAdminToken).status, 400);
  EXPECT_EQ(Call("PUT", "/v1/admin/config", json{{"other", std::string(5000, 'x')}}, kAdminToken).status,
            422);
  EXPECT_EQ(Call("GET", "/v1/config").body["config_version"], "1,Spring");  // refused edits change nothing
}

TEST_P(ServiceOnStore, CountsAnalyticsEventsPerNameAndDay) {
  const auto a = Register("A");
  const std::int64_t now = std::time(nullptr);
  const json batch = {
      {"events",
       {{{"t", now}, {"name", "plus"}, {"key", "plus_page_clicked"}, {"value", "new_data"}},
        {{"t", now}, {"name", "plus"}, {"key", "plus_page_clicked"}, {"value", "old_data"}},
        {{"t", now}, {"name", "about"}, {"key", "about_clicked"}, {"value", "Config : Default0.1"}},
        {{"t", now - 40 * 86400}, {"name", "old"}, {"key", "k"}, {"value", ""}}}}};
  // The event from 40 days ago is accepted like the others; its age matters only when the counts
  // are asked for.
  EXPECT_EQ(Call("POST", "/v1/events", batch, a.token).body, (json{{"accepted", 4}, {"duplicates", 0}}));
  const auto counts = Call("GET", "/v1/admin/events?days=14", "", kAdminToken);
  ASSERT_EQ(counts.status, 200);
  ASSERT_EQ(counts.body["counts"].size(), 2u);  // the 40-day-old one is outside the window
  // Both remaining names fall on the same day, so the name decides the order and about comes
  // before plus.
  EXPECT_EQ(counts.body["counts"][0]["name"], "about");
  // The day is taken from the other entry, which carries the same time, so the test need not work
  // out today's date. The two plus events differ in value and still count together.
  EXPECT_EQ(counts.body["counts"][1],
            (json{{"day", counts.body["counts"][0]["day"]}, {"name", "plus"}, {"count", 2}}));

  EXPECT_EQ(Call("POST", "/v1/events", json{{"events", "plus"}}, a.token).status, 400);
  // A bad event refuses its batch, and the answer says which one it is.
  const json good = {{"t", now}, {"name", "x"}, {"key", "k"}, {"value", "v"}};
  // Each entry spoils one thing in an otherwise good event. The three with an id show that
  // capitals, four digits and a number are refused, where 32 lower-case hexadecimal digits are
  // accepted in the next test.
  const json bad[] = {
      {{"t", "now"}, {"name", "x"}, {"key", "k"}, {"value", "v"}},
      {{"t", now}, {"name", 1}, {"key", "k"}, {"value", "v"}},
      {{"t", -5}, {"name", "x"}, {"key", "k"}, {"value", "v"}},
      {{"t", now}, {"name", "x"}, {"key", "k"}, {"value", std::string(300, 'v')}},
      {{"t", now}, {"name", ""}, {"key", "k"}, {"value", "v"}},
      {{"t", now}, {"name", "x"}, {"key", "k"}, {"value", "v"}, {"id", "ABCDEF0123456789abcdef0123456789"}},
      {{"t", now}, {"name", "x"}, {"key", "k"}, {"value", "v"}, {"id", "0123"}},
      {{"t", now}, {"name", "x"}, {"key", "k"}, {"value", "v"}, {"id", 7}},
      "plus",
  };
  for (const auto& event : bad) {
    // Two good events come first and the bad one twice after them, so the index must be 2: counted
    // from zero, and the first bad event, not the last.
    const auto answer = Call("POST", "/v1/events", json{{"events", {good, good, event, event}}}, a.token);
    EXPECT_EQ(answer.status, 400) << event.dump();
    EXPECT_EQ(answer.body.value("index", -1), 2) << event.dump();
    EXPECT_TRUE(answer.body["error"].is_string()) << event.dump();
  }
  // The good events were all named x, so a third entry would appear here if the part of a batch
  // before its bad event had been stored.
  EXPECT_EQ(Call("GET", "/v1/admin/events?days=14", "", kAdminToken).body["counts"].size(),
            2u);  // nothing half-stored
}

// The game sends a batch again when it lost the answer: events it gave an id are
// stored once, however often they come and whether a token came with them or not.
TEST_P(ServiceOnStore, StoresEachIdentifiedEventOnceWithOrWithoutAToken) {
  const auto a = Register("A");
  const std::int64_t now = std::time(nullptr);
  auto event = [&](const std::string& id) {
    json e = {{"t", now}, {"name", "run"}, {"key", "k"}, {"value", "v"}};
    // Without an id the field is left out altogether; an empty text would be an id of the wrong
    // form.
    if (!id.empty()) e["id"] = id;
    return e;
  };
  const std::string first(32, 'a'), second = "0123456789abcdef0123456789abcdef", third(32, '7');
  const json batch = {{"events", {event(first), event(second), event(""), event(first)}}};
  // The first id stands twice in this one batch of four, so repeats are found within a batch too:
  // three stored, one duplicate.
  EXPECT_EQ(Call("POST", "/v1/events", batch, a.token).body, (json{{"accepted", 3}, {"duplicates", 1}}));
  // On the second sending only the event without an id is new, as nothing marks it as a repeat.
  // The other three, the doubled one included, are duplicates.
  EXPECT_EQ(Call("POST", "/v1/events", batch, a.token).body, (json{{"accepted", 1}, {"duplicates", 3}}));
  // Ids are compared across senders: the second was stored with A's token and is a duplicate here
  // without one, while the third is new.
  const auto anonymous = Call("POST", "/v1/events", json{{"events", {event(second), event(third)}}});
  EXPECT_EQ(anonymous.status, 202);
  EXPECT_EQ(anonymous.body, (json{{"accepted", 1}, {"duplicates", 1}}));
  const auto counts = Call("GET", "/v1/admin/events?days=1", "", kAdminToken).body["counts"];
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0]["count"], 5);  // first, second, third and the two without an id
}

TEST_P(ServiceOnStore, LimitsEventsWithoutATokenPerAddress) {
  options.anonymousEventsPerAddress = 1;
  options.anonymousEventBurst = 2;
  Open();
  const auto a = Register("A");
  const json batch = {{"events", json::array()}};
  // Even an empty batch takes one from the burst of two, so this limit counts requests and not
  // events.
  EXPECT_EQ(Call("POST", "/v1/events", batch).status, 202);
  EXPECT_EQ(Call("POST", "/v1/events", batch).status, 202);
  const auto limited = Call("POST", "/v1/events", batch);
  EXPECT_EQ(limited.status, 429);
  EXPECT_FALSE(limited.raw.headers.empty());
  EXPECT_EQ(Call("POST", "/v1/events", batch, a.token).status,
            202);  // a player's batches are not counted here
}

// Instances starting together on a new database each offer the starting configuration:
// exactly one stores it, and none fails.
TEST_P(ServiceOnStore, StoresAConfigurationOfferedByManyAtOnceExactlyOnce) {
  store->SaveConfig({});  // as a new database: no configuration yet
  constexpr int kInstances = 6;
  std::vector<std::unique_ptr<server::Store>> stores;
  // Each instance has its own store, as separate servers would. They are opened before the threads
  // start, so that only the saving is a race.
  for (int i = 0; i < kInstances; ++i) stores.push_back(server::OpenStore(Db(), 1));
  std::latch start(kInstances);
  std::atomic<int> stored{0}, failed{0};
  std::vector<std::thread> instances;
  for (int i = 0; i < kInstances; ++i) {
    instances.emplace_back([&, i] {
      // Holds every thread until the sixth has arrived, so that the offers fall as close together
      // as possible.
      start.arrive_and_wait();
      try {
        // The result adds 1 for the instance whose offer was stored and 0 for one that found a
        // configuration, so the sum has to be exactly 1.
        stored +=
            stores[static_cast<std::size_t>(i)]->SaveConfigIfNone({{"other", "1," + std::to_string(i)}});
      } catch (const std::exception& e) {
        // An exception that left a thread's function would end the whole test program, so it is
        // caught here and reported as a failure.
        ++failed;
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (auto& t : instances) t.join();
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(store->LoadConfig().size(), 1u);
}

// The store writes a batch of uploads in one transaction: each player keeps its best,
// every upload of a player answers the best the batch left, and each write has a number
// of its own that a follower reading on from the highest seen finds.
TEST_P(ServiceOnStore, ABatchOfUploadsKeepsEachPlayersBestAndNumbersEachWrite) {
  const auto a = Register("A"), b = Register("B");
  ASSERT_EQ(Upload(b, "best_score", 50).status, 200);
  // Reading from 0 gives every numbered row, which is B's alone. Its number is the point from
  // which the reading after the batch goes on.
  const auto seen = store->ScoresChanged(0, 100);
  ASSERT_EQ(seen.size(), 1u);
  // Five uploads lead to two writes. A's 10, 30 and 20 on one board become a single write of 30,
  // B's 40 stays below its stored 50, and A's 5 on the other board is a write of its own.
  const auto results = store->SubmitScores({{"best_score", a.id, 10},
                                            {"best_score", b.id, 40},
                                            {"best_score", a.id, 30},
                                            {"max_area", a.id, 5},
                                            {"best_score", a.id, 20}});
  ASSERT_EQ(results.size(), 5u);
  for (const std::size_t i : {0u, 2u, 4u}) EXPECT_EQ(results[i].value, 30) << i;
  EXPECT_EQ(results[0].seq, results[2].seq);
  EXPECT_EQ(results[1].value, 50);  // lower than the stored best: nothing written
  EXPECT_FALSE(results[1].improved);
  // An upload that improves nothing answers with the number of the row already stored, so B's
  // number is the same as before the batch.
  EXPECT_EQ(results[1].seq, seen[0].seq);
  EXPECT_EQ(results[3].value, 5);
  EXPECT_NE(results[3].seq, results[0].seq);
  const auto changed = store->ScoresChanged(seen[0].seq, 100);
  // The two rows are A's, one for each board. B's is not among them, as reading starts after the
  // number given and not at it.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_LT(changed[0].seq, changed[1].seq);
  for (const auto& row : changed) EXPECT_GT(row.seq, seen[0].seq);
  EXPECT_EQ(Call("GET", "/v1/boards/best_score/top").body["entries"][0]["value"], 50);
}

TEST_P(ServiceOnStore, OperatorRemovesACheatersEntries) {
  const auto honest = Register("Honest"), cheat = Register("Cheat");
  Upload(honest, "best_score", 800);
  Upload(cheat, "best_score", 2147483647);
  Upload(cheat, "max_area", 999);
  // The first letters are enough to find the player, and the answer shows value and rank board by
  // board, which is what the operator needs before removing anything.
  const auto found = Call("GET", "/v1/admin/players?query=Che", "", kAdminToken);
  ASSERT_EQ(found.body["players"].size(), 1u);
  EXPECT_EQ(found.body["players"][0]["boards"]["best_score"], (json{{"value", 2147483647}, {"rank", 1}}));

  // One entry for each of the two boards. The player itself is not deleted, so its token goes on
  // working for the upload at the end.
  EXPECT_EQ(Call("DELETE", "/v1/admin/players/" + cheat.id + "/scores", "", kAdminToken).body["removed"], 2);
  EXPECT_EQ(Names(Call("GET", "/v1/boards/best_score/top")), (std::vector<std::string>{"Honest#1"}));
  // The removed player was the only one on this board, which now answers as an empty board and not
  // as an error.
  EXPECT_EQ(Call("GET", "/v1/boards/max_area/top").body["total"], 0);
  Open();  // the removal is stored, not only forgotten by this instance
  EXPECT_EQ(Names(Call("GET", "/v1/boards/best_score/top")), (std::vector<std::string>{"Honest#1"}));
  // The player may play on: a new upload counts from nothing.
  EXPECT_EQ(Upload(cheat, "best_score", 100).body, (json{{"value", 100}, {"rank", 2}}));
}

TEST_P(ServiceOnStore, AnswersMalformedRequestsWithTheirError) {
  const auto a = Register("A");
  // The body of 65 KiB is only spaces, so 413 instead of 400 shows that size is checked before
  // parsing. A known path with the wrong method is 405, an unknown path 404, and so is an empty
  // target.
  const struct {
    std::string method, path, body;
    int status;
  } cases[] = {
      {"POST", "/v1/players", "{\"display_name\": ", 400},
      {"POST", "/v1/players", "[\"A\"]", 400},
      {"POST", "/v1/players", "{\"display_name\": 7}", 400},
      {"POST", "/v1/players", std::string(65 * 1024, ' '), 413},
      {"GET", "/v1/nothing", "", 404},
      {"GET", "/v2/config", "", 404},
      {"DELETE", "/v1/config", "", 405},
      {"GET", "/v1/boards/best_score/scores", "", 405},
      {"GET", "/v1/boards/best_score/sideways", "", 404},
      {"GET", "", "", 404},
  };
  for (const auto& c : cases) {
    // A known token goes with every case, so that none is refused for want of one before its own
    // fault is reached.
    const auto answer = Call(c.method, c.path, c.body, a.token);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    EXPECT_TRUE(answer.body.contains("error")) << answer.raw.body;
  }
}

TEST_P(ServiceOnStore, LimitsRequestsPerTokenAndPerAddress) {
  options.ratePerToken = 1;
  options.burstPerToken = 3;
  options.ratePerAddress = 1;
  // The address's burst of six is spent as follows: one for the registration, four for the reads,
  // the refused one included, and one for the first configuration request. The second
  // configuration request is the seventh and gets 429.
  options.burstPerAddress = 6;
  Open();
  const auto a = Register("A");  // one from the address's burst
  int ok = 0;
  Answer limited;
  for (int i = 0; i < 4; ++i) {
    const auto answer = Call("GET", "/v1/players/me", "", a.token);
    if (answer.status == 200)
      ++ok;
    else
      limited = answer;
  }
  // The token's own burst is three, so the fourth read is refused although the address still had
  // something left.
  EXPECT_EQ(ok, 3);
  EXPECT_EQ(limited.status, 429);
  // The headers are a plain list of pairs without a lookup by name, so the one wanted is searched
  // for.
  EXPECT_NE(std::find_if(limited.raw.headers.begin(), limited.raw.headers.end(),
                         [](const auto& h) { return h.first == "Retry-After"; }),
            limited.raw.headers.end());
  EXPECT_EQ(Call("GET", "/v1/config").status, 200);  // the address still has one
  EXPECT_EQ(Call("GET", "/v1/config").status, 429);  // and now it has none
}

TEST_P(ServiceOnStore, LimitsNewPlayersPerAddress) {
  options.registrationsPerAddress = 1;
  options.registrationBurst = 2;
  Open();
  // Register expects 201 itself, so these two calls also check that the burst of two lets both
  // players in before the third is refused.
  Register("A");
  Register("B");
  const auto third = Call("POST", "/v1/players", json{{"display_name", "C"}});
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(third.body["error"], "too many new players from this address");
}

TEST_P(ServiceOnStore, ReportsHealthAndMetrics) {
  EXPECT_EQ(Call("GET", "/healthz").status, 200);
  Call("GET", "/v1/boards/best_score/top");
  // An unknown board is counted under the route's pattern, like a known one, and differs only in
  // its status. A made-up name in a path therefore adds no route of its own to the metrics.
  Call("GET", "/v1/boards/fastest/top");
  const auto metrics = service->Handle(server::ApiRequest{"GET", "/metrics"});
  // A search that may only match at position 0 is a test of the beginning, so a character set may
  // follow the type.
  EXPECT_EQ(metrics.contentType.rfind("text/plain", 0), 0u);
  EXPECT_NE(metrics.body.find("fernhollow_requests_total{route=\"/v1/boards/{board}/top\",status=\"200\"} 1"),
            std::string::npos);
  EXPECT_NE(metrics.body.find("fernhollow_requests_total{route=\"/v1/boards/{board}/top\",status=\"404\"} 1"),
            std::string::npos);
  EXPECT_NE(metrics.body.find("fernhollow_request_duration_seconds_count{route=\"/healthz\"} 1"),
            std::string::npos);
}

TEST_P(ServiceOnStore, CountsLatencyFromWhenTheRequestArrived) {
  // A request that waited two seconds for its turn is a slow answer, however quick its handler.
  server::ApiRequest request{"GET", "/healthz"};
  request.arrived = std::chrono::steady_clock::now() - std::chrono::seconds(2);
  EXPECT_EQ(service->Handle(request).status, 200);
  const auto metrics = service->Handle(server::ApiRequest{"GET", "/metrics"}).body;
  // The buckets are cumulative: le="1" counts answers that took up to one second. 0 there and 1
  // under +Inf mean that the only request took longer than a second.
  EXPECT_NE(metrics.find("fernhollow_request_duration_seconds_bucket{route=\"/healthz\",le=\"1\"} 0"),
            std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("fernhollow_request_duration_seconds_bucket{route=\"/healthz\",le=\"+Inf\"} 1"),
            std::string::npos);
}

// Runs every TEST_P of the fixture once for each name, including those defined below this line.
// SetUp compares the same text to choose the store, and it becomes part of the test's name, where
// only letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceOnStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ServiceOnStore, AnalyticsHaveADailyQuotaPerPlayerAndPerAddressAndATotalKept) {
  // Fox may send ten events a day and an address without a token four, while the store keeps at
  // most five in all. The limit on requests without a token stays off, so the 429s below come from
  // the quotas alone.
  options.eventsPerPlayerPerDay = 10;
  options.eventsPerAddressPerDay = 4;
  options.eventsKept = 5;
  options.anonymousEventsPerAddress = 0;
  Open();
  const auto fox = Register("Fox");
  std::int64_t serial = 0;
  const auto batch = [&serial](int count, std::int64_t t) {
    json events = json::array();
    for (int i = 0; i < count; ++i) {
      char id[33];
      // The serial number goes on rising from batch to batch, so each call makes events never sent
      // before. 32 digits and the closing NUL fill the 33 bytes.
      std::snprintf(id, sizeof id, "%032llx", static_cast<unsigned long long>(++serial));
      events.push_back(json{{"id", id}, {"t", t}, {"name", "n"}, {"key", "k"}, {"value", "v"}});
    }
    return json{{"events", events}};
  };
  // Cut down to the start of a UTC day: 1800000000 % 86400 is 28800, which leaves 1799971200, the
  // beginning of 2027-01-15.
  const std::int64_t day = 86400, monday = 1800000000 - 1800000000 % day;
  // Three days' events from one player: six in all, one more than are kept.
  const json last = batch(2, monday + 2 * day);
  EXPECT_EQ(Call("POST", "/v1/events", batch(2, monday), fox.token).status, 202);
  EXPECT_EQ(Call("POST", "/v1/events", batch(2, monday + day), fox.token).status, 202);
  // This batch is held in a variable because sending it again below needs the very same ids.
  EXPECT_EQ(Call("POST", "/v1/events", last, fox.token).status, 202);
  const auto counts = Call("GET", "/v1/admin/events?days=366", "", kAdminToken);
  // To come down from six events to five the store drops a whole day, not a single event, so four
  // events on two days are left.
  ASSERT_EQ(counts.body["counts"].size(), 2u) << counts.body.dump();  // the oldest day went
  // The newest day comes first, so the second entry is the 16th; the events of the 15th are the
  // ones that went.
  EXPECT_EQ(counts.body["counts"][1]["day"], "2027-01-16");
  // Repeats of kept events take nothing of the quota: four of ten are left.
  EXPECT_EQ(Call("POST", "/v1/events", last, fox.token).body["duplicates"], 2);
  // Six of ten are used and five more would make eleven, so the batch is refused whole and takes
  // nothing; the four sent next fit exactly. Fox's six events bear three different dates, so the
  // quota goes by when events are sent and not by their own time.
  const auto over = Call("POST", "/v1/events", batch(5, monday), fox.token);
  EXPECT_EQ(over.status, 429);
  EXPECT_FALSE(over.raw.headers.empty());  // Retry-After: until the next day
  EXPECT_EQ(Call("POST", "/v1/events", batch(4, monday), fox.token).status, 202);
  EXPECT_EQ(Call("POST", "/v1/events", batch(1, monday), fox.token).status, 429);
  // Without a token the address has a quota of its own.
  EXPECT_EQ(Call("POST", "/v1/events", batch(4, monday)).status, 202);
  // The four just accepted fill the address's quota. Fox's ten came from the same address but were
  // counted for the player only.
  EXPECT_EQ(Call("POST", "/v1/events", batch(1, monday)).status, 429);
}

TEST_P(ServiceOnStore, AnswersBoardPagesFromMemoryOnlyWhenNothingElseIsNeeded) {
  // An interval above 0 leaves a span in which a board page can be answered without asking the
  // store first.
  options.syncInterval = std::chrono::milliseconds(20);
  Open();
  const auto fox = Register("Fox");
  ASSERT_EQ(Upload(fox, "best_score", 40).status, 200);
  const auto request = [&](const std::string& method, const std::string& path, const std::string& query,
                           const std::string& token) {
    server::ApiRequest r;
    r.method = method;
    r.path = path;
    // The query argument is the bare value of limit; an empty one leaves the parameter out, so the
    // service uses its own default.
    if (!query.empty()) r.query.emplace("limit", query);
    if (!token.empty()) r.authorization = "Bearer " + token;
    r.remoteAddress = "127.0.0.1";
    return r;
  };
  // An empty result means that the request cannot be answered from memory and has to go through
  // Handle; any other result is the finished answer.
  const auto top = service->HandleFromMemory(request("GET", "/v1/boards/best_score/top", "5", ""));
  ASSERT_TRUE(top);
  EXPECT_EQ(nlohmann::json::parse(top->body)["entries"][0]["display_name"], "Fox");
  // The caller's token has not been looked up yet: that takes the store.
  const auto owl = Register("Owl");
  const auto around = request("GET", "/v1/boards/best_score/around-me", "", owl.token);
  EXPECT_FALSE(service->HandleFromMemory(around));
  // Handling the request looks the token up and remembers whose it is, which is why the very same
  // request can be answered from memory on the next line.
  EXPECT_EQ(service->Handle(around).status, 200);
  const auto remembered = service->HandleFromMemory(around);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(nlohmann::json::parse(remembered->body)["entries"].size(), 0u);  // Owl is on no board
  // Anything that may touch the store goes on to the handlers.
  EXPECT_FALSE(service->HandleFromMemory(request("GET", "/v1/players/me", "", fox.token)));
  EXPECT_FALSE(service->HandleFromMemory(request("GET", "/v1/config", "", "")));
  EXPECT_FALSE(service->HandleFromMemory(request("POST", "/v1/boards/best_score/scores", "", fox.token)));
  // Without a token there is no player to build the page around, so this too is left to the
  // handler, which does the refusing.
  EXPECT_FALSE(service->HandleFromMemory(request("GET", "/v1/boards/best_score/around-me", "", "")));
  // Errors from memory are errors still.
  EXPECT_EQ(service->HandleFromMemory(request("GET", "/v1/boards/nope/top", "", ""))->status, 404);
}
