/*
 * Holds the vertex and fragment sources for the three programs the renderer builds: meshes,
 * particles and interface. The renderer fixes attribute locations by number and looks uniforms up
 * by name, so a change to either here needs the same change there. Names starting with i_ advance
 * once per instance, and v_ names carry values from the vertex to the fragment stage and must
 * match in both.
 */
#pragma once
// GLSL ES 3.00 sources (valid for OpenGL ES 3.0 and WebGL 2 alike).
namespace eng::shaders {

// The version directive has to be the first line, so it follows the opening bracket directly.
// Normals use the inverse transpose to stay perpendicular under uneven scale: with scale (2, 1,
// 1), normal (1, 1, 0) becomes (0.5, 1, 0). This needs a scale without zeros.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
out vec3 v_normal;
out vec4 v_color;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  v_normal = transpose(inverse(mat3(model))) * a_normal;
  v_color = i_color;
  gl_Position = u_viewProj * model * vec4(a_position, 1.0);
}
)";

// Interpolation shortens normals, so they are normalised again. The light direction points away
// from the sun and is negated; surfaces turned away get only ambient light.
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 v_normal;
in vec4 v_color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, -u_lightDir), 0.0);
  o_color = vec4(v_color.rgb * (u_ambient + u_lightColor * diffuse), 1.0);
}
)";

// Spans the quad along the camera's right and up vectors, so it faces the view. A size of 2 moves
// the corners by 1 each way.
inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_positionSize;
layout(location = 2) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec3 p = i_positionSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * (0.5 * i_positionSize.w);
  v_corner = a_corner;
  v_color = i_color;
  gl_Position = u_viewProj * vec4(p, 1.0);
}
)";

// Fades the square into a soft disc: full alpha up to 0.55 from the centre, half at 0.775 and none
// from 1 on, so the corners at about 1.41 vanish.
inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float a = 1.0 - smoothstep(0.55, 1.0, length(v_corner));
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// Adding 0.5 before the cast rounds to the nearest whole source. The value is flat, not
// interpolated, so the corners of a triangle should share one source.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_source;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
flat out int v_source;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_source = int(a_source + 0.5);
  gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
}
)";

// Sources (UiSource): 0 sprite page, 1 regular glyphs, 2 bold glyphs, 3 plain colour. Every
// sampler is read outside the branches so derivatives stay defined.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;  // atlas pages are 2048 px: 16-bit coordinates are too coarse
in vec2 v_uv;
in vec4 v_color;
flat in int v_source;
uniform sampler2D u_tex;
uniform sampler2D u_glyphs;
uniform sampler2D u_glyphsBold;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  float regular = texture(u_glyphs, v_uv).r;
  float bold = texture(u_glyphsBold, v_uv).r;
  float d = v_source == 2 ? bold : regular;
  float w = max(fwidth(d) * 0.7, 0.004);
  if (v_source == 1 || v_source == 2) {
    o_color = vec4(v_color.rgb, v_color.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else if (v_source == 3) {
    o_color = v_color;
  } else {
    o_color = t * v_color;
  }
}
)";

}  // namespace eng::shaders
