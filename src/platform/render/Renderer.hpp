#pragma once
// Draws one frame of the current scene: the meshes (instanced per built-in shape, lit by the
// directional light), particles as camera-facing quads, world-space canvases, then the screen
// canvases of the interface. The work is split in a CPU half (Prepare: gathering instances and
// interface geometry) and a GL half (Submit), so the CPU cost can be measured on its own. Once the
// scene has reached its size, neither half allocates.
#include <glm/glm.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/render/Primitives.hpp"

namespace eng {

struct Bitmap;

/// The particles of one frame, filled by particle systems through the renderer's sources.
class ParticleBatch {
 public:
  /// Adds `count` particles: world positions, sizes in world units (quad edge), RGBA colours.
  void Add(const glm::vec3* positions, const float* sizes, const glm::vec4* colors, std::size_t count);
  void Add(const glm::vec3& position, float size, const glm::vec4& color) { Add(&position, &size, &color, 1); }
  void Clear() { data_.clear(); }
  std::size_t size() const { return data_.size() / kFloats; }
  const float* data() const { return data_.data(); }
  /// Floats per particle: position (3), size (1), colour (4).
  static constexpr std::size_t kFloats = 8;

 private:
  std::vector<float> data_;
};

struct RenderStats {
  std::size_t meshInstances = 0;
  std::size_t particles = 0;
  std::size_t uiVertices = 0;
  std::size_t uiBatches = 0;
  std::size_t drawCalls = 0;  // of the last Submit
};

class Renderer {
 public:
  static Renderer& Get();

  using ParticleSource = std::function<void(ParticleBatch&)>;
  /// Registers a producer of particles, asked once per frame during Prepare. Returns its id.
  int AddParticleSource(ParticleSource source);
  void RemoveParticleSource(int id);

  /// CPU half: gathers every visible mesh, the particles and the interface geometry. No GL.
  void Prepare();
  /// GL half: draws what Prepare gathered into the current context's back buffer, which has the
  /// size of eng::Screen. Requires a current GL ES 3.0 context.
  void Submit();
  void RenderFrame() {
    Prepare();
    Submit();
  }

  /// Reads the back buffer (after Submit, before the buffers are swapped), rows top to bottom.
  bool ReadBackBuffer(Bitmap& out) const;
  /// Writes the back buffer as PNG. False (and logged) on failure.
  bool SaveScreenshot(const std::filesystem::path& file) const;

  const RenderStats& stats() const { return stats_; }

 private:
  Renderer() = default;
  struct Gpu;
  Gpu& gpu();

  std::array<std::vector<float>, kMeshShapeCount> instances_;  // 20 floats each: matrix, colour
  ParticleBatch particles_;
  struct SourceEntry {
    int id;
    ParticleSource fn;
  };
  std::vector<SourceEntry> sources_;
  int nextSource_ = 1;
  glm::mat4 viewProj_{1.0f};
  glm::vec3 camRight_{1, 0, 0}, camUp_{0, 1, 0};
  glm::vec4 clear_{0.55f, 0.78f, 0.93f, 1.0f};
  glm::vec3 lightDir_{0, -1, 0}, lightColor_{1.0f}, ambient_{0.4f};
  bool hasCamera_ = false;
  RenderStats stats_;
};

}  // namespace eng
