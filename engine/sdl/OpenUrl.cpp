#include "engine/sdl/OpenUrl.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

constexpr std::size_t kLongestUrl = 2048;

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) noexcept {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[i]) return false;
  }
  return true;
}

// The characters a URL may carry unescaped; everything else must come percent-encoded.
bool IsUrlCharacter(char c) noexcept {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  return kAllowed.find(c) != std::string_view::npos;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) noexcept {
  if (url.size() > kLongestUrl) return false;
  std::string_view rest;
  if (StartsWithIgnoringCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithIgnoringCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // A host must follow: "https://" alone or "https:///path" points nowhere.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  for (const char c : url)
    if (!IsUrlCharacter(c)) return false;
  return true;
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    spdlog::warn("Not opening '{}': only http:// and https:// web addresses are opened", url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    spdlog::warn("Could not open '{}': {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
