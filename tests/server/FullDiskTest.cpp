// The real program on a store whose disk fills up: writes are refused as "try later",
// reads go on, the health check says so, and a restart on the full disk still serves.

#include <sys/mount.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/TempFolder.h"
#include "ServerProcess.h"

using nlohmann::json;
using test_support::RegisterPlayer;
using test_support::ServerProcess;
using test_support::TempFolder;

namespace {

// A small tmpfs of its own, unmounted at the end; Mounted() is false where the test may
// not mount one (not root, no tmpfs), and the test skips.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& where) : path_(where / "disk") {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Writes a file until the disk has no room left.
  void Fill() {
    std::ofstream out(path_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }
  void Free() { std::filesystem::remove(path_ / "filler"); }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

std::string Health(httplib::Client& client) {
  const auto res = client.Get("/healthz");
  if (!res || res->status != 200) return "no answer";
  return json::parse(res->body).value("status", "");
}

}  // namespace

TEST(FullDisk, WritesAreRefusedAsTryLaterWhileReadsGoOnAndAStartServes) {
  TempFolder folder;
  SmallDisk disk(folder.path);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const auto args = test_support::UnlimitedServerArgs("sqlite:" + (disk.Path() / "board.db").string());
  const auto upload = [](httplib::Client& client, const std::string& token, int value) {
    return client.Post("/v1/boards/best_score/scores", Bearer(token), json{{"value", value}}.dump(),
                       "application/json");
  };
  std::string token;
  {
    ServerProcess server(folder.path, args);
    auto client = server.Client();
    token = RegisterPlayer(client, "Fox");
    ASSERT_EQ(upload(client, token, 15)->status, 200);
  }
  // The disk fills while the server is stopped; it starts all the same.
  disk.Fill();
  for (int start = 0; start < 2; ++start) {
    ServerProcess server(folder.path, args);
    ASSERT_GT(server.Port(), 0) << server.Log();
    auto client = server.Client();
    const auto top = client.Get("/v1/boards/best_score/top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->status, 200);
    EXPECT_EQ(json::parse(top->body)["entries"][0]["value"], 15);
    EXPECT_EQ(Health(client), "ok");  // nothing has failed yet
    const struct {
      const char* what;
      httplib::Result result;
    } writes[] = {
        {"upload", upload(client, token, 1520)},
        {"registration", client.Post("/v1/players", R"({"display_name":"Hare"})", "application/json")},
        {"events", client.Post("/v1/events", Bearer(token),
                               R"({"events":[{"t":1800000000,"name":"a","key":"b","value":"c"}]})",
                               "application/json")},
    };
    for (const auto& w : writes) {
      ASSERT_TRUE(w.result) << w.what;
      EXPECT_EQ(w.result->status, 503) << w.what << ": " << w.result->body;
      EXPECT_TRUE(w.result->has_header("Retry-After")) << w.what;
    }
    EXPECT_EQ(Health(client), "degraded");
    EXPECT_EQ(client.Get("/v1/boards/best_score/top")->status, 200);
    if (start == 0) continue;
    // Space again: the next write goes through and the health check is itself again.
    disk.Free();
    EXPECT_EQ(upload(client, token, 1520)->status, 200);
    EXPECT_EQ(Health(client), "ok");
  }
}
