#pragma once
// Builds a GL shader program from a vertex and a fragment shader, for the renderers
// that draw with OpenGL (the world's and the UI's). The version line is put in front of
// both bodies, so they keep to what GLES 3.0 also has and a phone build changes only
// that line. Needs a current context.

#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr const char* kGlslVersionLine = "#version 330 core\n";

// The program's GL name. Throws std::runtime_error with the driver's log, naming `what`
// ("mesh", "UI"), if a shader does not compile or the program does not link.
[[nodiscard]] std::uint32_t BuildGlProgram(const char* vertexBody, const char* fragmentBody,
                                           std::string_view what);

}  // namespace engine
