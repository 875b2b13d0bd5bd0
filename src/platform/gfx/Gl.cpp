/*
 * Compiles and links shader programs, drains GL errors, and tracks the context in two file-wide
 * variables. BuildProgram runs Compile once per stage, then links; a failure at either step is
 * logged under the caller's label and comes back as 0, with its GL objects deleted. These calls
 * need a current context.
 */
#include "platform/gfx/Gl.hpp"

#include <cstdio>
#include <string>

#include "platform/log/Log.hpp"

namespace eng::gl {
namespace {
// Stays 0 until the first BeginNewContext; EndContext leaves it unchanged, so only the next begin
// makes stored generations stale.
std::uint32_t generation = 0;
bool live = false;

GLuint Compile(GLenum kind, const char* source, const char* label) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log::Error(std::string("gl: shader ") + label + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + " failed: " + info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

std::uint32_t ContextGeneration() { return generation; }
void BeginNewContext() {
  ++generation;
  live = true;
}
bool HasContext() { return live; }
void EndContext() { live = false; }

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    log::Error(std::string("gl: program ") + label + " failed to link: " + info);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

std::string TakeError() {
  std::string first;
  // GL can hold several error flags, so this reads until none is left but keeps the first: 1282
  // becomes "GL error 0x0502".
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    if (first.empty()) first = "GL error 0x" + [e] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", e);
        return std::string(buf);
      }();
  return first;
}

}  // namespace eng::gl
