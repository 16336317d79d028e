/*
 * Compiles two shader bodies behind the current context's GLSL prefix and links them into one
 * program. A failed compile or link deletes the GL objects made so far before throwing, so the
 * caller owns just the program returned.
 */
#include "engine/render_gl/GlProgram.h"

#include <epoxy/gl.h>

#include <stdexcept>
#include <string>

namespace engine {

namespace {

GLuint CompileShader(GLenum kind, const char* body, std::string_view what) {
  const GLuint shader = glCreateShader(kind);
  // The prefix comes first because GLSL wants #version ahead of any other code; the null lengths
  // below mean both strings are zero-terminated.
  const char* sources[2] = {GlslPrefix(), body};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error("A " + std::string(what) + " shader did not compile: " + log);
  }
  return shader;
}

}  // namespace

const char* GlslPrefix() { return epoxy_is_desktop_gl() ? kGlslDesktopPrefix : kGlslEsPrefix; }

std::uint32_t BuildGlProgram(const char* vertexBody, const char* fragmentBody, std::string_view what) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexBody, what);
  GLuint fragment = 0;
  try {
    fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentBody, what);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Still attached, the shaders are just flagged here; GL frees them with the program, which
  // covers a failed link too.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw std::runtime_error("The " + std::string(what) + " shaders did not link: " + log);
  }
  return program;
}

}  // namespace engine
