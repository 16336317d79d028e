#include "app/services/OutboxAnalyticsClient.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "engine/platform/Files.h"

namespace app {

namespace {

using nlohmann::json;

// The service's longest event text.
constexpr std::size_t kMaxTextBytes = 256;

// text cut to the service's limit without splitting a UTF-8 sequence.
std::string Fit(std::string_view text) {
  if (text.size() <= kMaxTextBytes) return std::string(text);
  // Starts at the first byte left out and steps back while that byte continues a character. With a
  // three-byte character at bytes 255 to 257, end goes from 256 to 255 and the whole character is
  // left out.
  std::size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

constexpr std::size_t kEventIdLength = 32;

bool IsEventId(const json& id) {
  if (!id.is_string()) return false;
  const std::string& text = id.get_ref<const std::string&>();
  return text.size() == kEventIdLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// 128 random bits in lowercase hex. Drawn from the system, never from the game's seeded
// generator: a seeded run must draw the same numbers whatever the analytics do.
std::string NewEventId() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string id;
  id.reserve(kEventIdLength);
  while (id.size() < kEventIdLength) {
    std::uint32_t bits = random();
    for (int i = 0; i < 8; ++i, bits >>= 4) id += kDigits[bits & 0xF];
  }
  return id;
}

// The line as an event of the outbox (given an id if it has none), or nothing when it
// is not one: not JSON, not an object, or a member missing or of the wrong type.
std::optional<json> ReadOutboxLine(const std::string& line) {
  json event = json::parse(line, nullptr, false);
  if (!event.is_object()) return std::nullopt;
  const auto t = event.find("t");
  if (t == event.end() || !t->is_number_integer()) return std::nullopt;
  for (const char* text : {"name", "key", "value"}) {
    const auto it = event.find(text);
    if (it == event.end() || !it->is_string()) return std::nullopt;
  }
  if (const auto id = event.find("id"); id == event.end())
    event["id"] = NewEventId();
  else if (!IsEventId(*id))
    return std::nullopt;
  return event;
}

std::string Line(const json& event) { return event.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

OutboxAnalyticsClient::OutboxAnalyticsClient(game::AnalyticsClient* local, ServiceTransport& transport,
                                             std::filesystem::path outboxFile,
                                             std::function<std::string()> token, Limits limits, Clock clock)
    : local(local),
      transport(transport),
      file(std::move(outboxFile)),
      token(std::move(token)),
      limits(limits),
      clock(std::move(clock)),
      wait(limits.interval) {
  Load();
}

void OutboxAnalyticsClient::Load() {
  const std::optional<std::string> text = engine::ReadFile(file);
  if (!text) return;
  bool changed = false;
  std::size_t dropped = 0;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    // A line without its line break is what a crash mid-append leaves: not an event.
    if (end == std::string::npos) {
      changed = true;
      break;
    }
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    // Each line on its own: one that is not an event goes, the others stay.
    const std::optional<json> event = ReadOutboxLine(line);
    if (!event) {
      ++dropped;
      continue;
    }
    lines.push_back(Line(*event));
    changed = changed || lines.back() != line;
  }
  if (dropped > 0)
    spdlog::warn("Analytics: {} line(s) of '{}' are not events; dropped", dropped, file.string());
  while (lines.size() > limits.maxEvents) {
    lines.pop_front();
    changed = true;
  }
  // Ids given now are kept, so that a batch sent again after this run is known as sent.
  if (changed || dropped > 0) Rewrite();
}

// Writes the whole queue, so a rewrite that succeeds also brings into the file the events whose
// append failed earlier.
void OutboxAnalyticsClient::Rewrite() {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + "\n";
  if (!engine::WriteFileAtomically(file, text)) WriteFailed();
}

void OutboxAnalyticsClient::WriteFailed() {
  if (writeFailureLogged) return;
  writeFailureLogged = true;
  spdlog::warn("The analytics outbox '{}' cannot be written; unsent events are kept for this run only",
               file.string());
}

void OutboxAnalyticsClient::LogEvent(std::string_view name, std::string_view key, std::string_view value) {
  if (local) local->LogEvent(name, key, value);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const json event{
      {"id", NewEventId()}, {"t", seconds}, {"name", Fit(name)}, {"key", Fit(key)}, {"value", Fit(value)}};
  lines.push_back(Line(event));
  if (lines.size() > limits.maxEvents) {
    // Full: the oldest events go (never one of the batch on its way), and the file is
    // rewritten so it stays bounded too.
    while (lines.size() > limits.maxEvents && lines.size() > inFlight) lines.erase(lines.begin() + inFlight);
    Rewrite();
    return;
  }
  engine::OpenedFile out = engine::OpenDataFileForWriting(file, engine::WriteMode::Append);
  const bool written = out.fd >= 0 && engine::WriteAllTo(out.fd, lines.back() + "\n") == 0;
  if (out.fd >= 0) ::close(out.fd);
  if (!written) WriteFailed();
}

void OutboxAnalyticsClient::Pump() {
  if (inFlight > 0 || lines.empty() || clock() < nextSend) return;
  // Without a signed-in player the events go without a token: the service takes them
  // (within a quota per address) rather than keep them waiting for a sign-in.
  const std::string bearer = token();
  inFlight = std::min(lines.size(), limits.batchEvents);
  std::string body = "{\"events\":[";
  for (std::size_t i = 0; i < inFlight; ++i) body += (i ? "," : "") + lines[i];
  body += "]}";
  transport.Send({.method = "POST", .path = "/v1/events", .body = std::move(body), .token = bearer},
                 [this](ServiceAnswer answer) { Sent(answer); });
}

void OutboxAnalyticsClient::Drop(std::size_t index) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
}

void OutboxAnalyticsClient::Sent(const ServiceAnswer& answer) {
  const std::size_t batch = std::min(inFlight, lines.size());
  inFlight = 0;
  if (answer.status == 400) {
    // One event refused: the service names it, and takes none of the batch. That one
    // goes; the others are sent again at once.
    const json body = json::parse(answer.body, nullptr, false);
    const json index = body.is_object() && body.contains("index") ? body["index"] : json();
    if (index.is_number_unsigned() && index.get<std::size_t>() < batch) {
      const std::string reason =
          body.contains("error") && body["error"].is_string() ? body["error"].get<std::string>() : "";
      spdlog::warn("Analytics: the service refused an event ({}); dropped", reason);
      Drop(index.get<std::size_t>());
      Rewrite();
      wait = limits.interval;
      nextSend = clock();
      return;
    }
  }
  const bool accepted = answer.status == 202 || answer.status == 200;
  // Refused as it is, with no event named (malformed, too large): sending it again would
  // be refused again.
  const bool refused = answer.status == 400 || answer.status == 413 || answer.status == 422;
  if (accepted || refused) {
    if (refused)
      spdlog::warn("Analytics: the service refused a batch of {} events ({}); dropped", batch, answer.status);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(batch));
    Rewrite();
    wait = limits.interval;
    // More waiting: the next batch goes at once.
    nextSend = lines.empty() ? clock() + limits.interval : clock();
    return;
  }
  if (answer.status == 0)
    spdlog::info("Analytics: sending failed ({}); the events wait in the outbox", answer.failure);
  else
    spdlog::info("Analytics: sending answered {}; the events wait in the outbox", answer.status);
  nextSend = clock() + std::max(wait, std::chrono::milliseconds(answer.retryAfterSeconds * 1000));
  wait = std::min(wait * 2, limits.longestWait);
}

}  // namespace app
