#pragma once
// The share sheet of the desktop build: the picture goes into the user's pictures
// folder and the text onto the clipboard; the banner says where the picture went, or
// what failed.

#include "game/services/ShareSheet.h"

namespace app {

class DesktopShareSheet final : public game::ShareSheet {
 public:
  game::ShareOutcome ShareFile(const std::filesystem::path& file, std::string_view subject,
                               std::string_view text) override;
  game::ShareOutcome ShareText(std::string_view subject, std::string_view text) override;
};

}  // namespace app
