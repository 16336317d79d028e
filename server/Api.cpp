#include "server/Api.h"

#include <charconv>
#include <ctime>

#include "server/DisplayName.h"
#include "server/TextRules.h"

namespace server {

using nlohmann::json;

namespace {

// Whether any text in value, a member's name included, holds a character no text may.
bool HoldsForbiddenControl(const json& value) {
  if (value.is_string()) return HasForbiddenControl(value.get_ref<const std::string&>());
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (HasForbiddenControl(key) || HoldsForbiddenControl(member)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (HoldsForbiddenControl(item)) return true;
    }
  }
  return false;
}

}  // namespace

std::string Dump(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

ApiResponse Json(int status, const json& body) { return ApiResponse{status, Dump(body)}; }

ApiResponse Error(int status, const std::string& message) { return Json(status, json{{"error", message}}); }

ApiResponse TooManyRequests(const std::string& message, int wait) {
  ApiResponse response = Error(429, message);
  response.headers.emplace_back("Retry-After", std::to_string(wait));
  return response;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!IsValidUtf8(text)) {
    // Never from the interface (names are checked as they come): replaced as dump does.
    out += Dump(json(std::string(text)));
    return;
  }
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::optional<json> ParseObject(const ApiRequest& request, ApiResponse& error) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    error = Error(400, "the body is not valid JSON (UTF-8)");
    return std::nullopt;
  }
  if (!body.is_object()) {
    error = Error(400, "the body must be a JSON object");
    return std::nullopt;
  }
  // Refused for every route alike: PostgreSQL would cut a text at a NUL where SQLite
  // keeps it, and a control character in a name or a notice is never meant.
  if (HoldsForbiddenControl(body)) {
    error = Error(422, "texts must not contain NUL or control characters");
    return std::nullopt;
  }
  return body;
}

std::optional<std::int64_t> QueryNumber(const ApiRequest& request, const std::string& name,
                                        std::int64_t fallback, std::int64_t low, std::int64_t high) {
  const auto it = request.query.find(name);
  if (it == request.query.end()) return fallback;
  const std::string& text = it->second;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace server
