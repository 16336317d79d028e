/*
 * Keeps analytics events in a queue held both in memory and in a file with one JSON text per line,
 * and sends them in batches from the front. LogEvent adds at the back, Pump sends the first
 * inFlight lines, and Sent either removes them or sets the time of the next try. Events logged
 * during a send do not disturb the batch, because its removal counts from the front. A batch stays
 * in the file until it is answered, so a crash before then means it is sent again.
 */
#include "app/services/OutboxAnalyticsClient.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    // A line without its line break is what a crash mid-append leaves: not an event.
    if (end == std::string::npos) break;
    std::string line = text->substr(start, end - start);
    // Pump pastes the lines into a request body unparsed, so one bad line kept here would spoil
    // its whole batch.
    if (json::accept(line)) lines.push_back(std::move(line));
    start = end + 1;
  }
  while (lines.size() > limits.maxEvents) lines.pop_front();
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
  const json event{{"t", seconds}, {"name", Fit(name)}, {"key", Fit(key)}, {"value", Fit(value)}};
  // Line breaks inside a text come out escaped, which keeps one event on one line. With replace,
  // invalid UTF-8 becomes a substitute character; the default handler would throw.
  lines.push_back(event.dump(-1, ' ', false, json::error_handler_t::replace));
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
  const std::string bearer = token();
  // nextSend is left alone while nobody is signed in, so a batch that is due goes on the first
  // Pump after sign-in.
  if (bearer.empty()) return;
  inFlight = std::min(lines.size(), limits.batchEvents);
  std::string body = "{\"events\":[";
  for (std::size_t i = 0; i < inFlight; ++i) body += (i ? "," : "") + lines[i];
  body += "]}";
  transport.Send({.method = "POST", .path = "/v1/events", .body = std::move(body), .token = bearer},
                 [this](ServiceAnswer answer) { Sent(answer); });
}

void OutboxAnalyticsClient::Sent(const ServiceAnswer& answer) {
  const std::size_t batch = inFlight;
  // Cleared whatever the answer was, since Pump sends nothing while it is above zero.
  inFlight = 0;
  const bool accepted = answer.status == 202 || answer.status == 200;
  // Refused as it is (malformed, too large): sending it again would be refused again.
  const bool refused = answer.status == 400 || answer.status == 413 || answer.status == 422;
  if (accepted || refused) {
    if (refused)
      spdlog::warn("Analytics: the service refused a batch of {} events ({}); dropped", batch, answer.status);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(batch, lines.size())));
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
  // With the default limits, failures in a row wait 30, 60, 120, 240 and then 300 seconds, or
  // longer when the service asks for it.
  nextSend = clock() + std::max(wait, std::chrono::milliseconds(answer.retryAfterSeconds * 1000));
  wait = std::min(wait * 2, limits.longestWait);
}

}  // namespace app
