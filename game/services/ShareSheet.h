#pragma once
// Hands a picture or a text to the player's way of sharing. A phone build would open
// its share sheet; the desktop one copies the picture to the user's pictures folder and
// puts the text on the clipboard. Each call returns what the player should be told (the
// green banner's text), or an empty text when there is nothing to say. Main thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual std::string ShareFile(const std::filesystem::path& file, std::string_view subject,
                                std::string_view text) = 0;
  virtual std::string ShareText(std::string_view subject, std::string_view text) = 0;
};

}  // namespace game
