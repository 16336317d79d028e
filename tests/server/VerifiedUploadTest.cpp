// Uploads that carry their run's replay, on both stores, with a stand-in verifier whose
// replays are JSON saying what the run reached: the board takes what the replay
// reaches, refuses a claim above it and an upload without one, keeps the best replays
// of each player and shows them to the operator.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServiceFixture.h"
#include "server/ReplayChecker.h"

namespace {

using nlohmann::json;
using test_support::kAdminToken;
using Outcome = server::ReplayVerdict::Outcome;

// A "replay" here is {"outcome", "score", "area", "hits", "world", "width", "seconds"}.
class StandInVerifier : public server::ReplayVerifier {
 public:
  // The count goes up before parsing, so damaged replays count as well. With exceptions switched
  // off, text that is not JSON parses to a discarded value, which is no object and so takes the
  // early return.
  server::ReplayVerdict Verify(std::string_view replay) override {
    ++played;
    const auto made = json::parse(replay, nullptr, false);
    server::ReplayVerdict v;
    if (!made.is_object()) return v;  // damaged
    // A run that names no outcome counts as played. A word the chain below does not list ends as
    // kDamaged, which is how the "damaged" case gets its verdict.
    const std::string outcome = made.value("outcome", "played");
    v.outcome = outcome == "played"   ? Outcome::kPlayed
                : outcome == "other"  ? Outcome::kOtherBuild
                : outcome == "busy"   ? Outcome::kBusy
                : outcome == "limits" ? Outcome::kOverLimits
                : outcome == "cannot" ? Outcome::kUnavailable
                                      : Outcome::kDamaged;
    // The defaults let a test write just the fields it cares about: {"score": 80} gives area 0,
    // hits 0, world "x1", width 6 and 60 seconds.
    v.summary.score = made.value("score", 0);
    v.summary.area = made.value("area", 0);
    v.summary.hits = made.value("hits", 0);
    v.summary.world = made.value("world", "x1");
    v.summary.width = made.value("width", 6);
    v.summary.seconds = made.value("seconds", 60.0);
    v.summary.build = "test-build";
    return v;
  }
  // Tests read this to tell whether a request really had a replay played.
  int played = 0;
};

class VerifiedUpload : public test_support::ServiceOnStore {
 protected:
  // The verifier has to be in the options before the base set-up runs. A test that changes the
  // options later calls Open() again for them to take effect.
  void SetUp() override {
    options.verifier = verifier;
    ServiceOnStore::SetUp();
  }
  // Encodes the run the way an upload carries it. Verify gets the decoded JSON text back.
  static std::string Replay(const json& run) { return server::EncodeBase64(run.dump()); }
  test_support::Answer Post(const Player& p, const std::string& board, const json& body) {
    return Call("POST", "/v1/boards/" + board + "/scores", body, p.token);
  }
  test_support::Answer Admin(const std::string& method, const std::string& target) {
    return Call(method, target, Body(""), kAdminToken);
  }
  // Shared with the options, so a test can still read its count after the service has used it, or
  // after options.verifier was set to null.
  std::shared_ptr<StandInVerifier> verifier = std::make_shared<StandInVerifier>();
};

// The cases share one player and one store with no reset between them, so their order matters. The
// last one relies on the 93 accepted earlier: its claim of 5 comes with a replay of 120, and the
// board must rise from 93 to 120.
TEST_P(VerifiedUpload, TheBoardTakesWhatTheReplayReachesAndRefusesTheRest) {
  const Player ada = Register("Ada");
  // The claims are set against these numbers: 94 is one above the score, and 93 fits best_score
  // but is far above the area of 4 on max_area.
  const json run = {{"score", 93}, {"area", 4}, {"hits", 3}};
  struct Case {
    const char* name;
    const char* board;
    json body;
    int status;
    const char* error;   // the answer's error, or nullptr for a success
    // A refused case has -1 here, which tells the loop below to leave the board's value
    // uncompared.
    std::int64_t value;  // the player's value on the board afterwards
  };
  const Case cases[] = {
      {"no replay",
       "best_score",
       {{"value", 10}},
       400,
       "replay (the run's replay, in base64) is required",
       -1},
      {"a replay that is not base64",
       "best_score",
       {{"value", 10}, {"replay", "not base64!"}},
       400,
       "replay must be base64",
       -1},
      {"a replay that is not text",
       "best_score",
       {{"value", 10}, {"replay", 12}},
       400,
       "replay (the run's replay, in base64) is required",
       -1},
      {"a claim above the replay's score",
       "best_score",
       {{"value", 94}, {"replay", Replay(run)}},
       422,
       "score not reached by its replay",
       -1},
      {"another build's replay",
       "best_score",
       {{"value", 93}, {"replay", Replay({{"outcome", "other"}})}},
       409,
       "the replay is of another build of the game: update the game to post scores",
       -1},
      {"a damaged replay",
       "best_score",
       {{"value", 1}, {"replay", Replay({{"outcome", "damaged"}})}},
       422,
       "the replay is damaged",
       -1},
      {"a replay past the limits",
       "best_score",
       {{"value", 1}, {"replay", Replay({{"outcome", "limits"}})}},
       422,
       "the replay cannot be played within the server's limits",
       -1},
      {"every player busy",
       "best_score",
       {{"value", 1}, {"replay", Replay({{"outcome", "busy"}})}},
       503,
       "every replay player is busy; try again shortly",
       -1},
      {"the claim its replay reaches",
       "best_score",
       {{"value", 93}, {"replay", Replay(run)}},
       200,
       nullptr,
       93},
      // The area board reads the run's area, not its score.
      {"a score claimed as an area",
       "max_area",
       {{"value", 93}, {"replay", Replay(run)}},
       422,
       "score not reached by its replay",
       -1},
      {"the area its replay reaches", "max_area", {{"value", 4}, {"replay", Replay(run)}}, 200, nullptr, 4},
      // The board records what the replay reaches, whatever lower value was claimed.
      {"a claim below the replay's",
       "best_score",
       {{"value", 5}, {"replay", Replay({{"score", 120}, {"area", 2}})}},
       200,
       nullptr,
       120},
  };
  for (const Case& c : cases) {
    const auto a = Post(ada, c.board, c.body);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.raw.body;
    if (c.error) {
      // A missing "error" reads as an empty string, so the check reports a mismatch instead of
      // throwing.
      EXPECT_EQ(a.body.value("error", ""), c.error) << c.name;
    } else {
      EXPECT_EQ(a.body["value"], c.value) << c.name;
      // Ada is the one player this test registers, so an accepted score has to rank first.
      EXPECT_EQ(a.body["rank"], 1) << c.name;
    }
    const auto top = Call("GET", std::string("/v1/boards/") + c.board + "/top?limit=10");
    const std::int64_t onBoard =
        top.body["entries"].empty() ? -1 : top.body["entries"][0]["value"].get<std::int64_t>();
    if (c.value >= 0) {
      EXPECT_EQ(onBoard, c.value) << c.name;
    }
  }
  // Asked again outside the table because a Case holds no headers. The status is asserted first so
  // that a different answer stops the test before at(0), which throws on an empty list.
  const auto busy = Post(ada, "best_score", {{"value", 1}, {"replay", Replay({{"outcome", "busy"}})}});
  ASSERT_EQ(busy.status, 503);
  EXPECT_EQ(busy.raw.headers.at(0), (std::pair<std::string, std::string>{"Retry-After", "5"}));
}

// Each player's best few replays per board are kept; the operator sees the best one's
// summary, downloads it and has it played again, and removing the player as a cheater
// takes the replays with the entries.
TEST_P(VerifiedUpload, TheOperatorSeesAPlayersBestReplayAndRemovesACheater) {
  // The options change after SetUp, so the service is opened again. With two kept, the scores 40,
  // 70, 55 and 20 leave 70 and 55.
  options.replaysKept = 2;
  Open();
  const Player ada = Register("Ada");
  const Player bo = Register("Bo");
  // The best score is neither first nor last, so keeping just the first or the latest upload would
  // fail. Area is score / 10, so an area of 7 below shows that the summary belongs to the run of
  // 70.
  for (int score : {40, 70, 55, 20})
    ASSERT_EQ(Post(ada, "best_score",
                   {{"value", score},
                    {"replay", Replay({{"score", score},
                                       {"area", score / 10},
                                       {"hits", 2},
                                       {"world", "x2"},
                                       {"width", 8},
                                       {"seconds", 75.5}})}})
                  .status,
              200);
  ASSERT_EQ(Post(bo, "best_score", {{"value", 80}, {"replay", Replay({{"score", 80}})}}).status, 200);

  const auto summary = Admin("GET", "/v1/admin/players/" + ada.id + "/replay?board=best_score");
  ASSERT_EQ(summary.status, 200) << summary.raw.body;
  EXPECT_EQ(summary.body["value"], 70);
  EXPECT_EQ(summary.body["world"], "x2");
  EXPECT_EQ(summary.body["width"], 8);
  EXPECT_DOUBLE_EQ(summary.body["seconds"].get<double>(), 75.5);
  EXPECT_EQ(summary.body["area"], 7);
  EXPECT_EQ(summary.body["hits"], 2);
  EXPECT_EQ(summary.body["kept"], 2) << "the best two of four";

  const auto file = Admin("GET", "/v1/admin/players/" + ada.id + "/replay/file?board=best_score");
  ASSERT_EQ(file.status, 200);
  EXPECT_EQ(file.raw.contentType, "application/octet-stream");
  // The body parses as JSON directly, so the download is the decoded replay and not its base64
  // text.
  EXPECT_EQ(json::parse(file.raw.body)["score"], 70) << "the best replay's own bytes";

  // The uploads above have already raised the count, so the check is on the difference.
  const int before = verifier->played;
  const auto played = Admin("POST", "/v1/admin/players/" + ada.id + "/replay/play?board=best_score");
  ASSERT_EQ(played.status, 200) << played.raw.body;
  EXPECT_EQ(verifier->played, before + 1);
  EXPECT_EQ(played.body["played"]["score"], 70);
  EXPECT_EQ(played.body["reaches_value"], true);

  struct Missing {
    std::string target;
    int status;
  };
  // Three ways to have no replay: a board Ada never posted to, a board that does not exist, and an
  // unknown player.
  for (const Missing& m : {Missing{"/v1/admin/players/" + ada.id + "/replay?board=max_area", 404},
                           Missing{"/v1/admin/players/" + ada.id + "/replay?board=nope", 404},
                           Missing{"/v1/admin/players/nobody/replay", 404}})
    EXPECT_EQ(Admin("GET", m.target).status, m.status) << m.target;
  // The same target without the operator's token.
  EXPECT_EQ(Call("GET", "/v1/admin/players/" + ada.id + "/replay").status, 401) << "the operator's alone";

  const auto removed = Admin("DELETE", "/v1/admin/players/" + ada.id + "/scores");
  ASSERT_EQ(removed.status, 200);
  // This counts board entries, not replays: Ada had two replays kept but one entry on best_score.
  EXPECT_EQ(removed.body["removed"], 1);
  EXPECT_EQ(Admin("GET", "/v1/admin/players/" + ada.id + "/replay").status, 404);
  const auto top = Call("GET", "/v1/boards/best_score/top?limit=10");
  ASSERT_EQ(top.body["entries"].size(), 1u);
  EXPECT_EQ(top.body["entries"][0]["player_id"], bo.id);
  // These requests name no board and still find the best_score replay.
  EXPECT_EQ(Admin("GET", "/v1/admin/players/" + bo.id + "/replay").body["value"], 80) << "others' stay";
  // A later upload counts from nothing, with its replay.
  ASSERT_EQ(Post(ada, "best_score", {{"value", 30}, {"replay", Replay({{"score", 30}})}}).status, 200);
  // 30 is below the 70 that was removed, so it could not show as the best if the old replay had
  // survived.
  EXPECT_EQ(Admin("GET", "/v1/admin/players/" + ada.id + "/replay").body["value"], 30);
}

// A service without a verifier (the game's own embedded one) takes uploads as claimed.
TEST_P(VerifiedUpload, WithoutAVerifierUploadsAreTakenAsClaimed) {
  // Open() is needed again here, since SetUp had put the verifier in the options.
  options.verifier = nullptr;
  Open();
  const Player ada = Register("Ada");
  // The same kind of body, without a replay, gets a 400 when a verifier is set.
  EXPECT_EQ(Post(ada, "best_score", {{"value", 12}}).status, 200);
  EXPECT_EQ(Post(ada, "best_score", {{"value", 14}, {"replay", "anything"}}).body["value"], 14);
  // The fixture still holds its verifier, so its count can prove that neither upload reached it.
  EXPECT_EQ(verifier->played, 0);
}

// An upload's body may carry its replay past the other routes' 64 KiB.
TEST_P(VerifiedUpload, AnUploadMayCarryALargerBodyThanOtherRoutes) {
  const Player ada = Register("Ada");
  // Base64 adds a third: 200 KiB of padding makes a body of about 267 KiB, which passes, and 900
  // KiB makes about 1200 KiB, which does not. The verifier never reads "pad", and score and claim
  // stay at 5, so size alone separates the two answers.
  json run = {{"score", 5}, {"pad", std::string(200 * 1024, 'p')}};
  EXPECT_EQ(Post(ada, "best_score", {{"value", 5}, {"replay", Replay(run)}}).status, 200);
  run["pad"] = std::string(900 * 1024, 'p');
  EXPECT_EQ(Post(ada, "best_score", {{"value", 5}, {"replay", Replay(run)}}).status, 413);
  // 70 KiB is just past the ordinary limit, and far less than the upload accepted above.
  EXPECT_EQ(
      Call("PATCH", "/v1/players/me", json{{"display_name", std::string(70 * 1024, 'a')}}, ada.token).status,
      413);
}

// Every TEST_P above runs once for each store. The store's name becomes the test's suffix, so it
// has to stay within letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, VerifiedUpload, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
