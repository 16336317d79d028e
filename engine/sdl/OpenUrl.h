#pragma once
// Opens a web page (the privacy policy, the store page) in the player's browser. Only
// plain http:// and https:// addresses are let through: a file:, javascript: or custom
// scheme link could make the system run something instead of showing a page.

#include <string>
#include <string_view>

namespace engine {

// True for an http:// or https:// URL (scheme in any case) with a host, made only of the
// printable ASCII characters a URL may hold (no spaces, quotes or control characters),
// at most 2048 characters long.
[[nodiscard]] bool IsOpenableUrl(std::string_view url) noexcept;

// Hands the URL to the system's browser (through SDL, never through a shell). Refuses and
// logs a warning for anything IsOpenableUrl rejects; false also if the system could not
// open it.
bool OpenUrl(const std::string& url);

}  // namespace engine
