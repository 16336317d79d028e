#pragma once
// Which OpenGL a window's context speaks, as --gl names it.

#include <optional>
#include <string_view>

namespace engine {

// Which OpenGL the context speaks. Any: desktop GL 3.3 core, or OpenGL ES 3.0 where the
// driver has no desktop GL.
enum class GlApi { Any, Desktop, Es };

// "desktop" and "es", as --gl takes them; nullopt for anything else.
[[nodiscard]] std::optional<GlApi> ParseGlApi(std::string_view text) noexcept;
[[nodiscard]] const char* GlApiName(GlApi api) noexcept;  // "desktop", "es" or "any"

}  // namespace engine
