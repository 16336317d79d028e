/*
 * Decides whether a link may leave the game, then logs it and hands it to a launcher callback.
 * Open first compares the text with the address of the one allowed local page, then applies the
 * https check; whatever passes neither is refused with a warning. An accepted link with no
 * launcher set counts as opened.
 */
#include "engine/platform/UrlOpener.h"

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

// Narrower than IsUrlCharacter: '?', '#' and '%' can occur in a file name but would change a URL's
// meaning, so LocalPageUrl encodes them; '/' stays as the separator.
bool IsUnreservedInPath(char c) noexcept {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~/").find(c) != std::string_view::npos;
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view url) noexcept {
  if (url.size() > kLongestUrl || !StartsWithIgnoringCase(url, "https://")) return false;
  const std::string_view rest = url.substr(8);
  // A host must follow: "https://" alone or "https:///path" points nowhere.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  for (const char c : url)
    if (!IsUrlCharacter(c)) return false;
  return true;
}

void UrlOpener::AllowLocalPage(std::filesystem::path page) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(page, ec);
  localPage = ec ? std::move(page) : absolute.lexically_normal();
}

std::string UrlOpener::LocalPageUrl() const {
  if (localPage.empty()) return {};
  std::string url = "file://";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : localPage.string()) {
    if (IsUnreservedInPath(c)) {
      url += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      // A space, 0x20, becomes %20.
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

bool UrlOpener::Open(std::string_view url) {
  const std::string text(url);
  // The comparison is exact and has to come before the web check, which refuses file addresses.
  // The launcher gets the stored path, not the caller's text.
  if (!localPage.empty() && text == LocalPageUrl()) {
    spdlog::info("Opening URL: {}", text);
    return openPage ? openPage(localPage) : true;
  }
  if (!IsWebAddress(url)) {
    spdlog::warn("Not opening '{}': only https:// web addresses are opened", text.substr(0, 200));
    return false;
  }
  spdlog::info("Opening URL: {}", text);
  return openWeb ? openWeb(text) : true;
}

}  // namespace engine
