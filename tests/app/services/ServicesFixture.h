#pragma once
// The game's services as one launch of the game has them (a data folder, settings kept
// in it), and a bounded wait for their answers: the test drains the hand-over queue as
// the game's frames would, and fails rather than hangs when an answer never comes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/services/GameServices.h"
#include "app/services/ServiceTransport.h"
#include "engine/platform/Settings.h"

namespace test_support {

struct Launch {
  Launch(const std::filesystem::path& folder, std::string url, app::HttpTransport::Limits limits = {})
      : settings(folder / "settings.toml"),
        services({.dataFolder = folder, .url = std::move(url), .settings = &settings, .http = limits}) {}
  engine::Settings settings;
  app::GameServices services;
};

// Records what is sent and answers as the test says.
struct FakeTransport final : app::ServiceTransport {
  void Send(app::ServiceRequest request, Answered answered) override {
    sent.push_back(std::move(request));
    pending.push_back(std::move(answered));
  }
  bool WaitUntilAnswered(std::chrono::milliseconds) override { return pending.empty(); }
  [[nodiscard]] std::string Describe() const override { return "fake"; }
  // Answers the oldest request not yet answered.
  void Answer(int status, std::string body = {}) {
    auto answered = std::move(pending.front());
    pending.erase(pending.begin());
    answered({.status = status, .body = std::move(body)});
  }
  std::vector<app::ServiceRequest> sent;
  std::vector<Answered> pending;
};

// Drains until done() holds; false after about timeout.
template <class Done>
bool DrainUntil(app::GameServices& services, Done done,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    services.Drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Runs a request whose callback gives one T, and returns it (nothing when it never came).
// The callback must not run inside the call that made the request.
template <class T, class Start>
std::optional<T> Await(app::GameServices& services, Start start) {
  std::optional<T> result;
  start([&result](T value) { result = std::move(value); });
  EXPECT_FALSE(result.has_value()) << "the answer came inside the call that asked";
  if (!DrainUntil(services, [&] { return result.has_value(); })) ADD_FAILURE() << "no answer";
  return result;
}

}  // namespace test_support
