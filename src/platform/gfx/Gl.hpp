#pragma once
// OpenGL ES 3.0 entry points and the few helpers every GL user shares. Only calls that exist in
// both OpenGL ES 3.0 and WebGL 2 are used: buffers and vertex arrays (no client-side arrays),
// GLSL ES 3.00 shaders, RGBA8 and R8 textures.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace eng::gl {

/// Incremented each time a GL context is made current for the first time (window opened).
/// GPU objects remember the generation they were created in and are re-created when it changed,
/// so CPU-side resources (atlases, meshes) survive a window being closed and another opened.
std::uint32_t ContextGeneration();
void BeginNewContext();
/// True while a context of the current generation is usable.
bool HasContext();
void EndContext();

/// Compiles and links a program from GLSL ES 3.00 sources; 0 on failure (the log is written).
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label);

/// First GL error since the last call, as text ("" when none); clears the error flags.
std::string TakeError();

}  // namespace eng::gl
