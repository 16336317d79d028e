#pragma once
// The share sheet of the desktop build: the picture goes into the user's pictures
// folder and the text onto the clipboard; the banner says where the picture went.

#include "game/services/ShareSheet.h"

namespace app {

class DesktopShareSheet final : public game::ShareSheet {
 public:
  std::string ShareFile(const std::filesystem::path& file, std::string_view subject,
                        std::string_view text) override;
  std::string ShareText(std::string_view subject, std::string_view text) override;
};

}  // namespace app
