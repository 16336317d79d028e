#pragma once
// Builds a GL shader program from a vertex and a fragment shader, for the renderers
// that draw with OpenGL (the world's and the UI's), on desktop GL 3.3 and OpenGL ES 3.0
// alike. The bodies keep to what both have; the lines put in front of them are the
// current context's (GlslPrefix). Needs a current context.

#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr const char* kGlslDesktopPrefix = "#version 330 core\n";
// Full precision everywhere, as desktop GL has it, so both draw the same pictures; a
// phone's GPU has it in the fragment stage too (every ES 3.0 one must).
inline constexpr const char* kGlslEsPrefix =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// The prefix for the current context's API.
[[nodiscard]] const char* GlslPrefix();

// The program's GL name. Throws std::runtime_error with the driver's log, naming `what`
// ("mesh", "UI"), if a shader does not compile or the program does not link.
[[nodiscard]] std::uint32_t BuildGlProgram(const char* vertexBody, const char* fragmentBody,
                                           std::string_view what);

}  // namespace engine
