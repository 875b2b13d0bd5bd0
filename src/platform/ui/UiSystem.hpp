#pragma once
// The interface pass: lays out every active canvas of the current scene, builds the vertex lists
// the renderer draws, keeps the list of press targets in drawing order, and turns pointer events
// into button presses, clicks and scrolling. Process-wide; main thread only.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "platform/audio/Audio.hpp"

namespace eng {

class Canvas;
class Graphic;
class Texture;

/// What a vertex samples. The interface shader has one sampler per source, so plain rectangles,
/// sprites of one page and texts of both font styles all draw in the same batch.
enum class UiSource : std::uint8_t {
  Sprite = 0,       // the batch's sprite page
  GlyphRegular = 1, // the regular font's distance field
  GlyphBold = 2,    // the bold font's distance field
  Plain = 3,        // no texture: the vertex colour alone
};

/// One interface vertex, in canvas units (screen canvases: reference pixels from the bottom-left).
struct UiVertex {
  glm::vec2 pos;
  glm::vec2 uv;
  std::uint32_t color;  // RGBA8, red in the lowest byte
  UiSource source;
};

/// A run of triangles sharing a sprite page and a clip rectangle.
struct UiBatch {
  Texture* texture;     // sprite page; null when no vertex of the run samples one
  std::uint32_t first;  // first vertex
  std::uint32_t count;  // vertex count (multiple of 3)
  bool clip;
  glm::ivec4 scissor;  // x, y, width, height in screen pixels (when clip)
};

struct UiCanvasDraw {
  const Canvas* canvas;
  bool world;
  /// Canvas units to clip space.
  glm::mat4 transform;
  std::uint32_t firstBatch;
  std::uint32_t batchCount;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  std::vector<UiCanvasDraw> canvases;  // world canvases first (far to near), then screen layers
  /// Glyph textures the texts of this list sample (regular, bold); null when unused.
  Texture* glyphs[2] = {nullptr, nullptr};
};

class UiSystem {
 public:
  /// Pointer travel beyond which a press becomes a drag (no click), as a fraction of the
  /// screen's shorter side.
  static constexpr float kDragTolerance = 0.02f;

  /// Registers the interface with the pointer router at PointerRouter::kInterface (idempotent;
  /// call again after PointerRouter::Reset).
  static void Attach();
  static void Detach();

  /// Lays out the interface now. With `geometry` the draw list is rebuilt as well (the
  /// renderer's frame); without, only rectangles and press targets (hit testing). Allocates
  /// nothing once the lists have grown to the interface's size.
  static void Update(bool geometry);
  static const UiDrawList& drawList();

  /// The topmost graphic that catches presses at a screen point (bottom-left origin), or null.
  /// A graphic catches presses only where it is drawn: the parts a RectMask clips away (rows
  /// scrolled out of a list's viewport) let presses through to what lies below.
  static Graphic* Raycast(const glm::vec2& screen);
  /// Counters of the last pass, for tests and benchmarks.
  static std::size_t elementCount();

  /// The cue every click of an interactable button plays, as a finger's release makes it (none:
  /// silent, the default). The game picks it; the toolkit plays it for every button alike.
  static void SetClickCue(Cue cue);
};

}  // namespace eng
