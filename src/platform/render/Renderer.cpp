/*
 * Turns the current scene into GL draw calls in two steps that share the renderer's members.
 * Prepare fills one float array per built-in shape, the particle batch, the camera and light
 * values and the interface draw list; Submit uploads these and draws meshes, then particles, then
 * the interface. Submit only reads what the last Prepare left, so Prepare has to run first in each
 * frame. GL objects live in one Gpu record that is rebuilt when the context generation changes.
 * The float layouts written here must agree with the vertex attributes set up in gpu() and with
 * the shader inputs.
 */
#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/camera/Camera.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"
#include "platform/gfx/Texture.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Shaders.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/UiSystem.hpp"

namespace eng {

// Interleaves the three arrays into the order the particle attributes read: position and size as
// the first vec4, colour as the second. Each array must hold at least count entries; a count of 0
// adds nothing.
void ParticleBatch::Add(const glm::vec3* positions, const float* sizes, const glm::vec4* colors, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const float v[kFloats] = {positions[i].x, positions[i].y, positions[i].z, sizes[i], colors[i].x, colors[i].y, colors[i].z, colors[i].w};
    data_.insert(data_.end(), v, v + kFloats);
  }
}

// The GL handles and buffer sizes that belong to one context. Uniform locations start at -1, which
// GL ignores when a value is set.
struct Renderer::Gpu {
  std::uint32_t generation = 0;
  GLuint meshProgram = 0, particleProgram = 0, uiProgram = 0;
  GLint uMeshViewProj = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1;
  GLint uPartViewProj = -1, uPartRight = -1, uPartUp = -1;
  GLint uUiMvp = -1, uUiTex = -1, uUiGlyphs = -1, uUiGlyphsBold = -1;
  GLuint meshVbo = 0, instanceVbo = 0, cornerVbo = 0, particleVbo = 0, uiVbo = 0;
  GLuint meshVao = 0, particleVao = 0, uiVao = 0;
  std::array<GLint, kMeshShapeCount> first{};
  std::array<GLsizei, kMeshShapeCount> count{};
  std::size_t instanceCapacity = 0, particleCapacity = 0, uiCapacity = 0;  // bytes
  bool ok = false;
};

Renderer& Renderer::Get() {
  static Renderer r;
  return r;
}

// Returns the GL objects for the current context, building them on the first call and again after
// the context was replaced. The handles of the old context are dropped without deleting them,
// because they mean nothing in the new one. Resetting the record also sets the buffer capacities
// to 0, so EnsureBuffer allocates storage again.
Renderer::Gpu& Renderer::gpu() {
  static Gpu g;
  if (g.generation == gl::ContextGeneration()) return g;
  g = Gpu{};
  // Stored before the build, so a failed shader build is not tried again each frame but only with
  // the next context generation.
  g.generation = gl::ContextGeneration();
  g.meshProgram = gl::BuildProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh");
  g.particleProgram = gl::BuildProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle");
  g.uiProgram = gl::BuildProgram(shaders::kUiVertex, shaders::kUiFragment, "interface");
  g.ok = g.meshProgram && g.particleProgram && g.uiProgram;
  if (!g.ok) return g;
  g.uMeshViewProj = glGetUniformLocation(g.meshProgram, "u_viewProj");
  g.uLightDir = glGetUniformLocation(g.meshProgram, "u_lightDir");
  g.uLightColor = glGetUniformLocation(g.meshProgram, "u_lightColor");
  g.uAmbient = glGetUniformLocation(g.meshProgram, "u_ambient");
  g.uPartViewProj = glGetUniformLocation(g.particleProgram, "u_viewProj");
  g.uPartRight = glGetUniformLocation(g.particleProgram, "u_right");
  g.uPartUp = glGetUniformLocation(g.particleProgram, "u_up");
  g.uUiMvp = glGetUniformLocation(g.uiProgram, "u_mvp");
  g.uUiTex = glGetUniformLocation(g.uiProgram, "u_tex");
  g.uUiGlyphs = glGetUniformLocation(g.uiProgram, "u_glyphs");
  g.uUiGlyphsBold = glGetUniformLocation(g.uiProgram, "u_glyphsBold");

  // All built-in shapes in one static buffer.
  std::vector<MeshVertex> all;
  for (std::size_t s = 0; s < kMeshShapeCount; ++s) {
    const auto& v = PrimitiveVertices(static_cast<MeshShape>(s));
    // Where each shape starts in the shared buffer, in vertices: the box has 36 and starts at 0,
    // the cylinder has 16 * 4 * 3 = 192 and starts at 36, and the sphere starts at 228.
    g.first[s] = static_cast<GLint>(all.size());
    g.count[s] = static_cast<GLsizei>(v.size());
    all.insert(all.end(), v.begin(), v.end());
  }
  glGenBuffers(1, &g.meshVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.meshVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(MeshVertex)), all.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.instanceVbo);
  glGenVertexArrays(1, &g.meshVao);
  glBindVertexArray(g.meshVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.meshVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
  // Locations 2 to 5 take the model matrix columns and 6 the colour, advancing once per instance.
  // Their pointers are not set here because the offset differs per shape; Submit sets them before
  // each draw.
  for (GLuint a = 2; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }

  // Two triangles covering -1 to 1. The vertex shader scales them by half the particle size, so
  // the quad's edge equals the size.
  const float corners[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenBuffers(1, &g.cornerVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glGenBuffers(1, &g.particleVbo);
  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  const GLsizei stride = ParticleBatch::kFloats * sizeof(float);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);  // position + size
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  // The colour starts after the four floats of position and size, 16 bytes in.
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);

  glGenBuffers(1, &g.uiVbo);
  glGenVertexArrays(1, &g.uiVao);
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised, so colour bytes 0 to 255 reach the shader as 0 to 1. The source attribute below is
  // not, since the shader needs its byte value as a whole number.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, source)));
  // Unbinds the vertex array so that later attribute calls elsewhere do not change it.
  glBindVertexArray(0);
  if (auto err = gl::TakeError(); !err.empty()) log::Error("gl: renderer set-up: " + err);
  return g;
}

// Ids count up from 1 and are not reused after a removal. Prepare calls the sources in the order
// they were added while it iterates the list, so a source must not add or remove sources while it
// runs.
int Renderer::AddParticleSource(ParticleSource source) {
  sources_.push_back(SourceEntry{nextSource_, std::move(source)});
  return nextSource_++;
}
// An id that is not registered removes nothing.
void Renderer::RemoveParticleSource(int id) {
  std::erase_if(sources_, [id](const SourceEntry& e) { return e.id == id; });
}

namespace {
std::vector<DirectionalLight*> lightScratch;

// Appends the 20 floats of one instance: the matrix column by column, as glm stores it, then the
// colour. The 20 in Prepare and Submit and the attribute offsets depend on this layout.
void PushInstance(std::vector<float>& out, const glm::mat4& m, const glm::vec4& c) {
  const float* p = &m[0][0];
  out.insert(out.end(), p, p + 16);
  out.insert(out.end(), {c.x, c.y, c.z, c.w});
}
}  // namespace

// Without a main camera no meshes or particles are gathered and the last clear colour stays, but
// the light and the interface are still updated.
void Renderer::Prepare() {
  Scene& scene = Scene::Current();
  Camera* cam = Camera::Main();
  hasCamera_ = cam != nullptr;
  if (cam) {
    viewProj_ = cam->ProjectionMatrix() * cam->ViewMatrix();
    const glm::quat r = cam->GetNode().rotation();
    // Right is forward cross up; with forward +Z and up +Y that is -X, hence the minus sign.
    camRight_ = r * glm::vec3(-1, 0, 0);
    camUp_ = r * glm::vec3(0, 1, 0);
    clear_ = cam->background;
  }
  // Clearing keeps each vector's capacity, so a scene of steady size fills them again without
  // allocating.
  for (auto& v : instances_) v.clear();
  stats_ = RenderStats{};
  if (cam) {
    for (MeshRenderer* mr : MeshRenderer::All()) {
      Node* n = mr->NodePtr();
      // The list also holds templates and renderers of other scenes, so the node is checked for
      // null first and then for belonging to this scene.
      if (!mr->visible || !n || n->scene() != &scene || !n->activeInHierarchy()) continue;
      const glm::mat4& m = n->LocalToWorld();
      if (mr->shape) PushInstance(instances_[static_cast<std::size_t>(*mr->shape)], m, mr->color);
      // Right to left: the part is placed in the node's space, then taken to the world. Parts go
      // into the array of their own shape and are drawn even when the node has no shape itself.
      for (const MeshPart& part : mr->parts) PushInstance(instances_[static_cast<std::size_t>(part.shape)], m * part.local, part.color);
    }
  }
  for (const auto& v : instances_) stats_.meshInstances += v.size() / 20;

  // The sun: the first light on an active node of this scene.
  DirectionalLight* light = nullptr;
  for (DirectionalLight* l : DirectionalLight::All()) {
    Node* n = l->NodePtr();
    if (n && n->scene() == &scene && n->activeInHierarchy()) {
      light = l;
      break;
    }
  }
  if (light) {
    // The mesh shader uses this direction in a dot product without normalising it, so it must have
    // unit length here.
    lightDir_ = glm::normalize(light->GetNode().forward());
    lightColor_ = light->color * light->intensity;
    ambient_ = light->ambient;
  } else {
    // Built only to read its colour, intensity and ambient, so the fallback follows the defaults
    // of the class.
    const DirectionalLight defaults;
    lightDir_ = glm::normalize(glm::vec3(0.45f, -1.0f, 0.35f));
    lightColor_ = defaults.color * defaults.intensity;
    ambient_ = defaults.ambient;
  }

  particles_.Clear();
  if (cam) {
    // Effects are simulated only here: a frame that is not drawn keeps no particles alive.
    for (ParticleSystem* ps : ParticleSystem::Enabled()) {
      ps->Simulate(Time::deltaTime);
      for (const Particle& p : ps->particles()) particles_.Add(p.position, p.size, p.color);
    }
    // Sources add after the particle systems. Particles are not sorted by depth, so where they
    // overlap, later ones blend over earlier ones.
    for (auto& s : sources_) s.fn(particles_);
  }
  stats_.particles = particles_.size();

  // Has to come before the two counts below, which read the draw list it refreshes.
  UiSystem::Update(true);
  stats_.uiVertices = UiSystem::drawList().vertices.size();
  stats_.uiBatches = UiSystem::drawList().batches.size();
}

namespace {
// Leaves vbo bound, which the uploads after it rely on. Capacity at least doubles when it grows,
// so slow growth does not reallocate each frame: from 800 bytes, a need of 1000 gives 1600 and a
// need of 2000 gives 2000. Growing discards the old contents, so callers must write their data
// again.
void EnsureBuffer(GLuint vbo, std::size_t bytes, std::size_t& capacity) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
}
}  // namespace

void Renderer::Submit() {
  Gpu& g = gpu();
  glViewport(0, 0, Screen::width, Screen::height);
  // The scissor test and the depth mask also affect glClear: with scissoring on, only part of the
  // window would be cleared, and with depth writes off the old depth would stay.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(clear_.x, clear_.y, clear_.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // If the shaders did not build, the frame is just the clear colour.
  if (!g.ok) return;
  std::size_t calls = 0;

  // Meshes.
  if (hasCamera_ && stats_.meshInstances > 0) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides of a triangle are drawn, so the flat plane can also be seen from below.
    glDisable(GL_CULL_FACE);
    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(g.uMeshViewProj, 1, GL_FALSE, &viewProj_[0][0]);
    glUniform3fv(g.uLightDir, 1, &lightDir_[0]);
    glUniform3fv(g.uLightColor, 1, &lightColor_[0]);
    glUniform3fv(g.uAmbient, 1, &ambient_[0]);
    // Sized once for the instances of all shapes together; growing inside the loop would lose what
    // earlier shapes had uploaded.
    EnsureBuffer(g.instanceVbo, stats_.meshInstances * 20 * sizeof(float), g.instanceCapacity);
    glBindVertexArray(g.meshVao);
    std::size_t offset = 0;
    for (std::size_t s = 0; s < kMeshShapeCount; ++s) {
      const auto& data = instances_[s];
      if (data.empty()) continue;
      const std::size_t bytes = data.size() * sizeof(float);
      // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER, and binding
      // the vertex array does not set that.
      glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data.data());
      // Points the five per-instance vec4s at this shape's part of the buffer. An instance takes
      // 80 bytes, so after two boxes the next shape starts at byte 160 and its first colour is at
      // 160 + 64 = 224.
      for (GLuint col = 0; col < 5; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float), reinterpret_cast<void*>(offset + col * 4 * sizeof(float)));
      glDrawArraysInstanced(GL_TRIANGLES, g.first[s], g.count[s], static_cast<GLsizei>(data.size() / 20));
      ++calls;
      offset += bytes;
    }
  }

  // Particles: blended, depth-tested against the meshes but not writing depth.
  if (hasCamera_ && particles_.size() > 0) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so the target stays opaque: a source alpha of 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.particleProgram);
    glUniformMatrix4fv(g.uPartViewProj, 1, GL_FALSE, &viewProj_[0][0]);
    glUniform3fv(g.uPartRight, 1, &camRight_[0]);
    glUniform3fv(g.uPartUp, 1, &camUp_[0]);
    const std::size_t bytes = particles_.size() * ParticleBatch::kFloats * sizeof(float);
    EnsureBuffer(g.particleVbo, bytes, g.particleCapacity);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particles_.data());
    glBindVertexArray(g.particleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    ++calls;
    glDepthMask(GL_TRUE);
  }

  // Interface: world canvases then screen canvases, in the order the pass produced.
  const UiDrawList& ui = UiSystem::drawList();
  if (!ui.vertices.empty()) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.uiProgram);
    glUniform1i(g.uUiTex, 0);
    glUniform1i(g.uUiGlyphs, 1);
    glUniform1i(g.uUiGlyphsBold, 2);
    // Glyph pages stay bound on units 1 and 2 for the whole pass; unused samplers get the white
    // texture so no sampler is ever left without a complete texture.
    for (int unit = 1; unit <= 2; ++unit) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      Texture* glyphs = ui.glyphs[unit - 1];
      (glyphs ? *glyphs : WhiteTexture()).Bind();
    }
    // Bind works on the active unit, so unit 0 must be selected again before sprite pages are
    // bound, or they would replace the bold glyphs on unit 2.
    glActiveTexture(GL_TEXTURE0);
    WhiteTexture().Bind();
    const std::size_t bytes = ui.vertices.size() * sizeof(UiVertex);
    EnsureBuffer(g.uiVbo, bytes, g.uiCapacity);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ui.vertices.data());
    glBindVertexArray(g.uiVao);
    // These three mirror the GL state so that it is changed only when a batch or canvas needs it.
    // They live outside the canvas loop because the state carries over from one canvas to the
    // next.
    Texture* bound = nullptr;
    bool scissor = false;
    bool depth = false;
    // World canvases stand in the scene: meshes in front of them hide them (they test depth but
    // write none, so they never hide each other). Screen canvases draw over everything.
    glDepthMask(GL_FALSE);
    for (const UiCanvasDraw& c : ui.canvases) {
      if (c.world != depth) {
        (c.world ? glEnable : glDisable)(GL_DEPTH_TEST);
        depth = c.world;
      }
      glUniformMatrix4fv(g.uUiMvp, 1, GL_FALSE, &c.transform[0][0]);
      for (std::uint32_t b = c.firstBatch; b < c.firstBatch + c.batchCount; ++b) {
        const UiBatch& batch = ui.batches[b];
        if (batch.count == 0) continue;
        // A batch without a texture keeps whichever one is bound.
        if (batch.texture && batch.texture != bound) {
          batch.texture->Bind();
          bound = batch.texture;
        }
        if (batch.clip != scissor) {
          (batch.clip ? glEnable : glDisable)(GL_SCISSOR_TEST);
          scissor = batch.clip;
        }
        if (batch.clip) glScissor(batch.scissor.x, batch.scissor.y, batch.scissor.z, batch.scissor.w);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        ++calls;
      }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  stats_.drawCalls = calls;
}

// Returns false without touching out when there is no context or the screen has no size. A GL
// error is found only after the read, so out has been replaced by then.
bool Renderer::ReadBackBuffer(Bitmap& out) const {
  if (!gl::HasContext() || Screen::width <= 0 || Screen::height <= 0) return false;
  out = Bitmap(Screen::width, Screen::height, 4);
  // Rows are written without padding, as the row arithmetic below expects.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Screen::width, Screen::height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // GL rows run bottom to top; images top to bottom.
  const std::size_t row = static_cast<std::size_t>(Screen::width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in. With an odd height the middle row stays: for 5 rows, 0 swaps
  // with 4 and 1 with 3.
  for (int y = 0; y < Screen::height / 2; ++y) {
    std::uint8_t* a = out.At(0, y);
    std::uint8_t* b = out.At(0, Screen::height - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // the window is opaque
  return gl::TakeError().empty();
}

// Writing is tried only if the read succeeded; either failure logs the same message.
bool Renderer::SaveScreenshot(const std::filesystem::path& file) const {
  Bitmap b;
  if (!ReadBackBuffer(b) || !b.SavePng(file)) {
    log::Error("screenshot: could not write " + file.string());
    return false;
  }
  log::Info("screenshot: wrote " + file.string());
  return true;
}

}  // namespace eng
