/*
 * Two entry points with different checks, one for web addresses and one for local files, share a
 * single launcher. HandToBrowser checks nothing itself, so callers must do so first.
 */
#include "engine/sdl/OpenUrl.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "engine/platform/UrlOpener.h"

namespace engine {

namespace {

// Hands an address already checked to the desktop's browser.
bool HandToBrowser(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    spdlog::warn("Could not open '{}': {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) noexcept { return UrlOpener::IsWebAddress(url); }

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    spdlog::warn("Not opening '{}': only https:// web addresses are opened", url.substr(0, 200));
    return false;
  }
  return HandToBrowser(url);
}

bool OpenLocalPage(const std::filesystem::path& page) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a regular file is refused. A missing path
  // is not a regular file either, so `ec` needs no separate test.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(page, ec))) {
    spdlog::warn("Not opening '{}': not a regular file", page.string());
    return false;
  }
  UrlOpener address;
  address.AllowLocalPage(page);
  return HandToBrowser(address.LocalPageUrl());
}

}  // namespace engine
