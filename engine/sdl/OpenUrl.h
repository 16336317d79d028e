#pragma once
// Hands a web page (a developer link, the store page) or the game's own local page (the
// privacy policy) to the player's browser, through SDL, never through a shell. Only
// https:// addresses are let through: an http link could be changed on the way, and a
// file:, javascript: or custom scheme link could make the system run something instead
// of showing a page. These are the launchers the app gives engine::UrlOpener.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// True for what UrlOpener::IsWebAddress accepts: https://, a host, URL characters only,
// at most 2048 characters.
[[nodiscard]] bool IsOpenableUrl(std::string_view url) noexcept;

// Hands the URL to the system's browser. Refuses and logs a warning for anything
// IsOpenableUrl rejects; false also if the system could not open it.
bool OpenUrl(const std::string& url);

// Opens a regular file (not a link) by its file:// address; false and a warning for
// anything else or if the system could not open it.
bool OpenLocalPage(const std::filesystem::path& page);

}  // namespace engine
