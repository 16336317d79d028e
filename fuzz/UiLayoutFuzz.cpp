// Feeds arbitrary text to the UI layout loader (which builds scene objects from it) and
// to the picture table parser. Only crashes and sanitizer reports are findings.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/runtime/Scene.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::Scene scene;
  const engine::LayoutResult layout = engine::LoadLayoutFromText(scene, text, "fuzz.toml", nullptr);
  if ((layout.root == nullptr) == layout.error.empty()) __builtin_trap();  // one or the other
  (void)engine::ParsePictures(text, "fuzz.toml");
  return 0;
}
