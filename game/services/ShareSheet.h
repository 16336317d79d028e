#pragma once
// Hands a picture or a text to the player's way of sharing. A phone build would open
// its share sheet; the desktop one copies the picture to the user's pictures folder and
// puts the text on the clipboard. Each call says whether it worked and what the player
// should be told: in the green banner when it did, in the red one (what failed) when it
// did not; an empty text says nothing. Main thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

struct ShareOutcome {
  bool shared = false;
  std::string said;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual ShareOutcome ShareFile(const std::filesystem::path& file, std::string_view subject,
                                 std::string_view text) = 0;
  virtual ShareOutcome ShareText(std::string_view subject, std::string_view text) = 0;
};

}  // namespace game
