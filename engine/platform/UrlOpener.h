#pragma once
// Where the game's links go: the player's browser, through the launchers the app gives
// (SDL's URL opening in a window, never a shell; a headless run only logs). Only https
// web addresses are opened, and one local page the game ships (its privacy policy) by
// its file:// address; anything else (http, file, javascript, a custom scheme) is refused
// with a warning, since such a link could make the system run something instead of
// showing a page. The scene provides one; components find it. Main thread only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
 public:
  using OpenWeb = std::function<bool(const std::string& url)>;
  using OpenPage = std::function<bool(const std::filesystem::path& page)>;

  // Without launchers: every accepted link is only logged (headless runs, tests).
  UrlOpener() = default;
  UrlOpener(OpenWeb web, OpenPage page) : openWeb(std::move(web)), openPage(std::move(page)) {}

  // The one local page that may be opened, by the address LocalPageUrl gives.
  void AllowLocalPage(std::filesystem::path page);
  // "file://" and the page's absolute path, percent-encoded; empty without a page.
  [[nodiscard]] std::string LocalPageUrl() const;

  // Logs "Opening URL: <url>" and hands it on, or refuses it with a warning. False when
  // refused or when the system could not open it.
  bool Open(std::string_view url);

  // An https:// address (scheme in any case) with a host, made only of the printable
  // ASCII characters a URL may hold, at most 2048 characters long.
  [[nodiscard]] static bool IsWebAddress(std::string_view url) noexcept;

 private:
  OpenWeb openWeb;
  OpenPage openPage;
  std::filesystem::path localPage;
};

}  // namespace engine
