/*
 * Lays out the current scene's interface, turns it into triangles and hit targets, and drives
 * buttons and scroll lists from the pointer. Update sorts the canvases and walks each one's nodes
 * depth first, handing a Frame down by value and appending to the shared State: draw data only
 * when geometry is wanted, hit entries in either case. Entries are appended in paint order, so
 * Raycast and the pointer consumer search them from the back to find the topmost target. A press
 * first runs Update(false), which refreshes rectangles and hits but leaves the draw list of the
 * last geometry pass alone.
 */
#include "platform/ui/UiSystem.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/camera/Camera.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/RectTransform.hpp"

namespace eng {
namespace {
// What a click sounds like (UiSystem::SetClickCue).
Cue g_clickCue;

using Quad = std::array<glm::vec2, 4>;  // bottom-left, top-left, top-right, bottom-right

// One graphic that can take a press, with corners and scissor in screen pixels. The pointers are
// raw and belong to the pass that filled the list, so whatever has to outlive that pass is kept as
// a Weak reference in the consumer.
struct HitEntry {
  Quad corners;
  Graphic* graphic;
  Button* button;
  ScrollRect* scroll;
  // Combines the nearest button's own flag with those of the groups above the graphic, as they
  // stood during the pass.
  bool interactable;
  bool screen;  // on a screen canvas (scrolling applies)
  bool clip;    // only the part inside `scissor` is drawn, so only that part takes presses
  glm::ivec4 scissor;
};

// The rectangle is x, y, width, height and half-open: (10, 10, 20, 20) holds x from 10 up to but
// not including 30, and one of zero width or height holds no point.
bool InScissor(const glm::ivec4& r, const glm::vec2& p) {
  return p.x >= static_cast<float>(r.x) && p.y >= static_cast<float>(r.y) && p.x < static_cast<float>(r.x + r.z) &&
         p.y < static_cast<float>(r.y + r.w);
}

// What a node hands down to its children.
struct Frame {
  glm::mat3 m{1.0f};  // local units (pivot at origin) -> canvas units
  // The rectangle is measured from the node's pivot: a 100 x 40 node with pivot (0.5, 0.5) has
  // rmin (-50, -20). A screen canvas's root keeps rmin at 0, so its origin is the bottom-left
  // corner.
  glm::vec2 rmin{0.0f}, rsize{0.0f};
  // Product of the alphas of the groups from the root down to this node.
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks = true;
  // Nearest button at or above the node, which is how a press on a label reaches the button that
  // holds it.
  Button* button = nullptr;
  ScrollRect* scroll = nullptr;
  bool clip = false;
  // Screen pixels as x, y, width, height; meaningful only while `clip` is set.
  glm::ivec4 scissor{0};
};

struct CanvasPass {
  bool world = false;
  float scale = 1.0f;  // screen canvases: canvas units -> pixels
  glm::mat4 toClip{1.0f};
};

// Follows one press from OnPress until its release or cancellation; a new press drops the one
// before it.
class Consumer final : public PointerConsumer {
 public:
  bool OnPress(const PointerEvent& e) override;
  void OnMove(const PointerEvent& e) override;
  void OnRelease(const PointerEvent& e) override;
  void OnCancel() override;
  void Clear();

  // Button and list are held weakly because a press spans many frames and either may be destroyed
  // meanwhile; each use asks Get() again and skips null.
  Weak<Button> pressed;
  Weak<ScrollRect> scroll;
  float scrollScale = 1.0f;
  glm::vec2 start{0.0f}, last{0.0f};
  // The button's outline and clip in pixels as they were at the press. The release is tested
  // against these, not against where the button has moved since.
  Quad buttonQuad{};
  bool buttonClip = false;
  glm::ivec4 buttonScissor{0};
  // Stays set until Clear, so a press that became a drag can no longer end as a click.
  bool dragging = false;
};

struct State {
  UiDrawList draw;
  std::vector<HitEntry> hits;
  std::vector<std::pair<float, Canvas*>> order;
  // Number of passes run; tells the first pass, which has no earlier orientation to compare with.
  std::uint64_t pass = 0;
  std::size_t elements = 0;
  bool geometry = false;
  bool landscape = false;  // this pass lays out for a landscape screen (Canvas::Landscape)
  bool turned = false;     // ... and the pass before laid out for the other orientation
  Consumer consumer;
  // Scratch for one node's components.
  glm::mat4 viewProj{1.0f};
  glm::vec3 camRight{1, 0, 0}, camUp{0, 1, 0}, camForward{0, 0, 1};
  Camera* camera = nullptr;
};
// Built on first use and kept for the process, so the consumer handed to the router keeps its
// address.
State& S() {
  static State s;
  return s;
}

glm::mat3 Translate(const glm::vec2& t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1.0f);
  return m;
}
// Scales first, then rotates counter-clockwise. With 90 degrees and scale (2, 1) the point (1, 0)
// becomes (0, 2).
glm::mat3 RotateScale(float radians, const glm::vec2& s) {
  const float c = std::cos(radians), n = std::sin(radians);
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(c * s.x, n * s.x, 0.0f);
  m[1] = glm::vec3(-n * s.y, c * s.y, 0.0f);
  return m;
}
glm::vec2 Apply(const glm::mat3& m, const glm::vec2& p) { return glm::vec2(m * glm::vec3(p, 1.0f)); }

// Red goes to the lowest byte and alpha to the highest: (1, 0.5, 0, 1) gives 0xFF0080FF. The clamp
// keeps a component above 1 from spilling into the next channel.
std::uint32_t PackColor(const glm::vec4& c) {
  const auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w) << 24);
}

bool InQuad(const Quad& q, const glm::vec2& p) {
  // Convex quad in either winding: the point is on the same side of all four edges.
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)];
    // The sign tells on which side of the edge a-b the point lies. A zero counts for neither side,
    // so a point on the border is inside.
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) ++pos;
    if (cross < 0) ++neg;
  }
  return pos == 0 || neg == 0;
}

// Canvas units to pixels. A screen canvas only scales, so (100, 50) at scale 2 is (200, 100); a
// world canvas is projected, and its -1..1 range is spread over the screen, so 0 lands at 400 on a
// width of 800.
glm::vec2 ToScreen(const CanvasPass& cp, const glm::vec2& canvasPoint) {
  if (!cp.world) return canvasPoint * cp.scale;
  const glm::vec4 clip = cp.toClip * glm::vec4(canvasPoint, 0.0f, 1.0f);
  // Skips the perspective divide when w is zero, which would give infinities.
  const glm::vec2 ndc = clip.w != 0.0f ? glm::vec2(clip) / clip.w : glm::vec2(clip);
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height)};
}

// --- geometry ----------------------------------------------------------------------------------

struct Emitter {
  UiDrawList& out;
  UiSource source = UiSource::Plain;
  const Frame* frame = nullptr;

  // Continues the canvas's last batch unless the sprite page or the clip differ. `page` is null
  // for vertices that sample no sprite; they join any batch.
  void Begin(Texture* page, UiSource src, const Frame& f) {
    auto& b = out.batches;
    // The first two tests keep a batch within its canvas: a canvas just added has no batches yet,
    // so its first vertices open a new one even when page and clip match the previous canvas.
    const bool same = !b.empty() && out.canvases.back().firstBatch + out.canvases.back().batchCount == b.size() &&
                      out.canvases.back().batchCount > 0 && (!page || !b.back().texture || b.back().texture == page) &&
                      b.back().clip == f.clip && (!f.clip || b.back().scissor == f.scissor);
    if (!same) {
      b.push_back(UiBatch{page, static_cast<std::uint32_t>(out.vertices.size()), 0, f.clip, f.scissor});
      ++out.canvases.back().batchCount;
    } else if (page) {
      // A batch opened by vertices without a sprite has no page yet and takes that of the first
      // sprite to join it. Mixing works because each vertex carries its own source.
      b.back().texture = page;
    }
    source = src;
    // Only the address is kept, so the frame must outlive the Vertex calls that follow.
    frame = &f;
  }
  void Vertex(const glm::vec2& local, const glm::vec2& uv, std::uint32_t color) {
    out.vertices.push_back(UiVertex{Apply(frame->m, local), uv, color, source});
    ++out.batches.back().count;
  }
  // Two triangles sharing the diagonal mn-mx, written as six vertices because the list has no
  // indices.
  void Quad(const glm::vec2& mn, const glm::vec2& mx, const glm::vec2& uvMin, const glm::vec2& uvMax, std::uint32_t c) {
    Vertex(mn, uvMin, c);
    Vertex({mx.x, mn.y}, {uvMax.x, uvMin.y}, c);
    Vertex(mx, uvMax, c);
    Vertex(mn, uvMin, c);
    Vertex(mx, uvMax, c);
    Vertex({mn.x, mx.y}, {uvMin.x, uvMax.y}, c);
  }
};

void EmitImage(Emitter& em, const Image& img, const Frame& f, const glm::vec4& tint) {
  const glm::vec4 col = img.color * tint * glm::vec4(1, 1, 1, f.alpha);
  if (col.w <= 0.0f) return;
  const std::uint32_t c = PackColor(col);
  const Sprite* sp = img.sprite();
  // A sprite without a page is drawn as a plain coloured rectangle.
  const bool sampled = sp && sp->page;
  em.Begin(sampled ? sp->page : nullptr, sampled ? UiSource::Sprite : UiSource::Plain, f);
  glm::vec2 mn = f.rmin, mx = f.rmin + f.rsize;
  // Sprite corners: bottom-left (u0, v1) and top-right (u1, v0).
  const glm::vec2 uvMin = sp ? glm::vec2(sp->uv.x, sp->uv.w) : glm::vec2(0.0f);
  const glm::vec2 uvMax = sp ? glm::vec2(sp->uv.z, sp->uv.y) : glm::vec2(1.0f);
  // Fits the sprite inside the rectangle and centres it. A 200 x 100 sprite (ratio 2) in a 100 x
  // 100 rectangle becomes 100 x 50, with 25 free above and below. Sliced images are left out since
  // their middle is meant to stretch.
  if (img.preserveAspect && sp && sp->size.x > 0 && sp->size.y > 0 && img.type != ImageType::Sliced) {
    const float ar = static_cast<float>(sp->size.x) / static_cast<float>(sp->size.y);
    glm::vec2 sz = f.rsize;
    if (sz.x / std::max(sz.y, 1e-6f) > ar)
      sz.x = sz.y * ar;
    else
      sz.y = sz.x / ar;
    mn = f.rmin + (f.rsize - sz) * 0.5f;
    mx = mn + sz;
  }
  if (img.type == ImageType::Sliced && sp) {
    // Nine patches; borders keep their size (shrunk evenly when the rectangle is smaller).
    glm::vec4 b = img.border;
    const glm::vec2 size = mx - mn;
    // Borders of 30 + 30 in a width of 40 give a factor of 2/3, so each is drawn 20 wide and
    // nothing is left for the middle.
    const float kx = (b.x + b.z) > size.x ? size.x / (b.x + b.z) : 1.0f;
    const float ky = (b.y + b.w) > size.y ? size.y / (b.y + b.w) : 1.0f;
    const float xs[4] = {mn.x, mn.x + b.x * kx, mx.x - b.z * kx, mx.x};
    const float ys[4] = {mn.y, mn.y + b.y * ky, mx.y - b.w * ky, mx.y};
    const glm::vec2 px = (uvMax - uvMin) / glm::vec2(sp->size);  // uv per sprite pixel (v flips sign)
    // The texture side uses the full border sizes even when the drawn ones shrink, so a squeezed
    // corner still shows its whole art.
    const float us[4] = {uvMin.x, uvMin.x + b.x * px.x, uvMax.x - b.z * px.x, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + b.y * px.y, uvMax.y - b.w * px.y, uvMax.y};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi)
        if (xs[xi + 1] > xs[xi] && ys[yi + 1] > ys[yi])
          em.Quad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
    return;
  }
  if (img.type != ImageType::Filled) {
    em.Quad(mn, mx, uvMin, uvMax, c);
    return;
  }
  const float amount = img.fillAmount();
  if (amount <= 0.0f) return;
  // Maps a point of the drawn rectangle to its texture position, so a partly filled image is cut
  // off rather than squeezed. The lower bound avoids dividing by zero on an empty rectangle.
  const auto uvAt = [&](const glm::vec2& p) { return uvMin + (uvMax - uvMin) * ((p - mn) / glm::max(mx - mn, glm::vec2(1e-6f))); };
  if (img.fillMethod != FillMethod::Radial360) {
    glm::vec2 a = mn, b = mx;
    if (img.fillMethod == FillMethod::Horizontal) {
      // Origin 1 fills from the right, any other from the left. With a width of 200 and amount
      // 0.25, origin 1 draws the rightmost 50 units.
      if (img.fillOrigin == 1)
        a.x = mx.x - (mx.x - mn.x) * amount;
      else
        b.x = mn.x + (mx.x - mn.x) * amount;
    } else {
      if (img.fillOrigin == 1)
        a.y = mx.y - (mx.y - mn.y) * amount;
      else
        b.y = mn.y + (mx.y - mn.y) * amount;
    }
    em.Quad(a, b, uvAt(a), uvAt(b), c);
    return;
  }
  // Radial: a fan from the centre; the swept edge runs along the rectangle's border, with the
  // corners inserted so every triangle's outer edge lies on one side.
  const glm::vec2 centre = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
  const float startAngle[4] = {glm::pi<float>(), glm::half_pi<float>(), 0.0f, -glm::half_pi<float>()};  // bottom, right, top, left
  // The mask keeps any origin value within the four table entries.
  const float a0 = startAngle[img.fillOrigin & 3];
  const float dir = img.fillClockwise ? 1.0f : -1.0f;
  const float sweep = amount * glm::two_pi<float>();
  // Angle t measured clockwise from straight up: direction (sin t, cos t).
  const auto edgePoint = [&](float t) {
    // Walks from the centre along d until the nearer of the vertical and horizontal sides. With
    // half = (50, 20) and t = 0 the direction is (0, 1), so the limit is 20 and the point is the
    // middle of the top side. The huge value stands for a side the ray never meets.
    const glm::vec2 d(std::sin(t), std::cos(t));
    const float sx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float sy = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(sx, sy);
  };
  // Angles of the corners in clockwise order from the top right; in a square they are 45, 135,
  // -135 and -45 degrees.
  const float cornerT[4] = {std::atan2(half.x, half.y), std::atan2(half.x, -half.y), std::atan2(-half.x, -half.y), std::atan2(-half.x, half.y)};
  // Holds at most four corners plus the end of the sweep.
  float stops[8];
  int nStops = 0;
  for (float ct : cornerT) {
    // Offset of this corner along the sweep, in [0, 2pi).
    float off = (ct - a0) * dir;
    // fmod keeps the sign of its input, hence the extra turn added to a negative result.
    off = std::fmod(off, glm::two_pi<float>());
    if (off < 0) off += glm::two_pi<float>();
    // Corners at the very start or past the end would add no area. For a square filled a quarter
    // clockwise from the top, the corners lie at 45, 135, 225 and 315 degrees; only 45 is below
    // the sweep of 90, so the fan has two triangles.
    if (off > 1e-5f && off < sweep) stops[nStops++] = off;
  }
  for (int i = 1; i < nStops; ++i)  // at most four corners: insertion sort
    for (int j = i; j > 0 && stops[j - 1] > stops[j]; --j) std::swap(stops[j - 1], stops[j]);
  stops[nStops++] = sweep;
  float prevOff = 0.0f;
  glm::vec2 prevP = edgePoint(a0);
  const glm::vec2 uvC = uvAt(centre);
  for (int i = 0; i < nStops; ++i) {
    const glm::vec2 p = edgePoint(a0 + dir * stops[i]);
    // Skips a sliver where the sweep ends almost on a corner.
    if (stops[i] - prevOff > 1e-6f) {
      em.Vertex(centre, uvC, c);
      em.Vertex(prevP, uvAt(prevP), c);
      em.Vertex(p, uvAt(p), c);
    }
    prevOff = stops[i];
    prevP = p;
  }
}

void EmitText(Emitter& em, Text& txt, const Frame& f, const glm::vec2& pivot, const glm::vec4& tint) {
  if (txt.text().empty()) return;
  const glm::vec4 col = txt.color * tint * glm::vec4(1, 1, 1, f.alpha);
  // Laid out around the same pivot the frame uses as origin, so the quads are in the node's local
  // units.
  const auto& quads = txt.Layout(f.rsize, pivot);
  if (col.w <= 0.0f || quads.empty()) return;
  const std::uint32_t c = PackColor(col);
  const bool bold = txt.style() == FontStyle::Bold;
  // Glyph textures are recorded per style for the whole draw list instead of per batch. That is
  // why Begin gets no page, and text can share a batch with the sprites around it.
  em.out.glyphs[bold ? 1 : 0] = &Font::Get(txt.style()).texture();
  em.Begin(nullptr, bold ? UiSource::GlyphBold : UiSource::GlyphRegular, f);
  for (const TextQuad& q : quads) em.Quad(q.min, q.max, q.uv0, q.uv1, c);
}

// --- the pass ----------------------------------------------------------------------------------

struct NodeParts {
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
  Button* button = nullptr;
  LayoutGroup* layout = nullptr;
  RectMask* mask = nullptr;
  ScrollRect* scroll = nullptr;
  bool hasGraphic = false;
};

// One cast per component, then a switch on its kind. When a node has two of the same kind, the
// later one wins.
NodeParts Classify(const Node& n) {
  NodeParts p;
  for (const auto& c : n.components()) {
    auto* u = dynamic_cast<UiComponent*>(c.get());
    if (!u) continue;
    switch (u->kind()) {
      case UiKind::Rect: p.rect = static_cast<RectTransform*>(u); break;
      case UiKind::Group: p.group = static_cast<CanvasGroup*>(u); break;
      case UiKind::Button: p.button = static_cast<Button*>(u); break;
      case UiKind::Layout: p.layout = static_cast<LayoutGroup*>(u); break;
      case UiKind::Mask: p.mask = static_cast<RectMask*>(u); break;
      case UiKind::Scroll: p.scroll = static_cast<ScrollRect*>(u); break;
      // Only noted here: a node may hold several graphics, and ProcessNode goes through them in
      // component order.
      case UiKind::Image:
      case UiKind::Text: p.hasGraphic = true; break;
      case UiKind::Canvas: break;
    }
  }
  return p;
}

// The active children a group arranges, oriented to the screen before their sizes are read.
template <class F>
void ForEachArranged(Node& n, bool landscape, F&& f) {
  // Counts only the children that are arranged, so an inactive child or one without a rectangle
  // leaves no gap in the grid.
  int index = 0;
  for (std::size_t i = 0; i < n.childCount(); ++i) {
    Node* ch = n.GetChild(i);
    auto* rt = ch->activeSelf() ? ch->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    rt->Orient(landscape);
    f(*ch, *rt, index++);
  }
}

// Length of the active children along the group's axis, spacing included, padding excluded. A
// grid's lines are as tall as their tallest child.
float ChildrenExtent(Node& n, const LayoutGroup& lg, bool landscape) {
  // Example with two columns, heights 10, 30, 20 and spacing 5: the first line is 30 tall, the
  // second 20, and one gap makes 55.
  float total = 0.0f, line = 0.0f;
  int count = 0;
  // Serves as a divisor below, so a vertical group needs at least one column.
  const int columns = lg.vertical ? lg.columns : 1;
  ForEachArranged(n, landscape, [&](Node&, RectTransform& rt, int index) {
    line = std::max(line, lg.vertical ? rt.sizeDelta.y : rt.sizeDelta.x);
    if ((index + 1) % columns == 0) total += line, line = 0.0f;
    count = index + 1;
  });
  // Adds the last line when it is not full; after a full one `line` is already 0.
  total += line;
  const int lines = (count + columns - 1) / columns;
  if (lines > 1) total += lg.spacing * static_cast<float>(lines - 1);
  return total;
}

// Writes anchors and local positions of the children, which Visit then reads in the same pass.
// Padding is left, bottom, right, top in x, y, z, w.
void ArrangeChildren(Node& n, const LayoutGroup& lg, const Frame& f, bool landscape) {
  const glm::vec4 pad = lg.padding;
  const int columns = lg.vertical ? lg.columns : 1;
  const float inner = lg.vertical ? f.rsize.x - pad.x - pad.z : f.rsize.y - pad.y - pad.w;
  // Width of one column: 205 units inside the padding, two columns and a spacing of 5 give 100
  // each.
  const float column = (inner - lg.spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  const float total = ChildrenExtent(n, lg, landscape);
  const float avail = lg.vertical ? f.rsize.y - pad.y - pad.w : f.rsize.x - pad.x - pad.z;
  // Shares out the free length: 200 available, 120 used and an alignment of 0.5 start at 40.
  // Content that is too long starts at the edge, whatever the alignment.
  float cursor = std::max(0.0f, avail - total) * lg.mainAlign;
  float line = 0.0f;  // the tallest child of the grid line being filled
  ForEachArranged(n, landscape, [&](Node& ch, RectTransform& rt, int index) {
    // Children hang from the top-left corner of the group's rectangle.
    rt.anchorMin = rt.anchorMax = glm::vec2(0.0f, 1.0f);
    // With both anchors on one point the parent adds nothing to the size, so sizeDelta is the
    // child's full size.
    const glm::vec2 sz = rt.sizeDelta;
    glm::vec2 topLeft;
    if (lg.vertical) {
      const int col = index % columns;
      topLeft = {pad.x + static_cast<float>(col) * (column + lg.spacing) + (column - sz.x) * lg.crossAlign, -(pad.w + cursor)};
      line = std::max(line, sz.y);
      // The cursor moves down only once the line is full, by its tallest child, so the children of
      // one line share their top edge.
      if (col == columns - 1) cursor += line + lg.spacing, line = 0.0f;
    } else {
      topLeft = {pad.x + cursor, -(pad.w + (inner - sz.y) * lg.crossAlign)};
      cursor += sz.x + lg.spacing;
    }
    // From the top-left corner to the pivot, which is where a node's position lies: a 100 x 40
    // child with pivot (0.5, 0.5) moves by (50, -20).
    const glm::vec2 pos = topLeft + glm::vec2(rt.pivot.x * sz.x, -(1.0f - rt.pivot.y) * sz.y);
    const glm::vec3 lp = ch.localPosition();
    if (lp.x != pos.x || lp.y != pos.y) ch.SetLocalPosition({pos.x, pos.y, lp.z});
  });
}

// Sets the group's own length along its axis from its children and leaves the other axis alone. It
// has to run before Visit computes the group's size, since it changes sizeDelta.
void FitContent(Node& n, const LayoutGroup& lg, RectTransform& own, bool landscape) {
  const float padding = lg.vertical ? lg.padding.y + lg.padding.w : lg.padding.x + lg.padding.z;
  (lg.vertical ? own.sizeDelta.y : own.sizeDelta.x) = padding + ChildrenExtent(n, lg, landscape);
}

void Visit(Node& n, const Frame& parent, const CanvasPass& cp, bool isRoot);

// Changes `f` in place, so the alpha, flags, button, list and mask set here also apply to the
// children visited afterwards.
void ProcessNode(Node& n, Frame& f, const NodeParts& parts, const CanvasPass& cp) {
  State& s = S();
  if (parts.group) {
    f.alpha *= parts.group->alpha();
    f.interactable = f.interactable && parts.group->interactable;
    f.blocks = f.blocks && parts.group->blocksRaycasts;
  }
  if (parts.scroll) f.scroll = parts.scroll;
  if (parts.button) f.button = parts.button;
  // Taken from `f`, not from the shrunken frame used for drawing, so the press area stays the same
  // while a button is held.
  Quad corners = {ToScreen(cp, Apply(f.m, f.rmin)), ToScreen(cp, Apply(f.m, {f.rmin.x, f.rmin.y + f.rsize.y})),
                  ToScreen(cp, Apply(f.m, f.rmin + f.rsize)), ToScreen(cp, Apply(f.m, {f.rmin.x + f.rsize.x, f.rmin.y}))};
  if (parts.rect) {
    // Runs before the node's own mask is added, so the clip recorded is that of its ancestors.
    parts.rect->SetLayoutResult(f.rsize, corners, f.clip, glm::vec4(f.scissor));
  }
  if (parts.mask && !cp.world) {
    // A scissor is upright, so a rotated mask clips to the box around its corners. Rounding goes
    // outwards: edges at 10.4 and 99.2 give x = 10 and width 90.
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
    glm::ivec4 r(static_cast<int>(std::floor(lo.x)), static_cast<int>(std::floor(lo.y)), 0, 0);
    glm::ivec2 top(static_cast<int>(std::ceil(hi.x)), static_cast<int>(std::ceil(hi.y)));
    // Intersects with the mask above, so a nested mask can only narrow the visible part.
    if (f.clip) {
      r.x = std::max(r.x, f.scissor.x);
      r.y = std::max(r.y, f.scissor.y);
      top = glm::min(top, glm::ivec2(f.scissor.x + f.scissor.z, f.scissor.y + f.scissor.w));
    }
    // Masks that do not overlap would give a negative size; zero makes the box empty.
    r.z = std::max(0, top.x - r.x);
    r.w = std::max(0, top.y - r.y);
    f.clip = true;
    f.scissor = r;
  }
  if (!parts.hasGraphic) return;
  // The button's own look: tint of its graphics, and a slight shrink while pressed.
  glm::vec4 tint(1.0f);
  // A copy, so the pressed shrink reaches only this node's graphics and not its children.
  Frame gf = f;
  if (parts.button) {
    const bool usable = parts.button->interactable && f.interactable;
    if (!usable)
      tint = parts.button->disabledTint;
    else if (parts.button->pressed()) {
      tint = parts.button->pressedTint;
      const glm::vec2 centre = f.rmin + f.rsize * 0.5f;
      // Read from the right: move the centre to the origin, shrink, move back. Without the two
      // moves the button would shrink towards its pivot.
      gf.m = f.m * Translate(centre) * RotateScale(0.0f, glm::vec2(parts.button->pressedScale)) * Translate(-centre);
    }
  }
  const glm::vec2 pivot = parts.rect ? parts.rect->pivot : glm::vec2(0.0f);
  Emitter em{s.draw};
  for (const auto& c : n.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g) continue;
    ++s.elements;
    // Only drawing depends on alpha; a fully transparent graphic is still registered below and can
    // take presses.
    if (s.geometry && f.alpha > 0.0f) {
      if (g->kind() == UiKind::Image)
        EmitImage(em, static_cast<const Image&>(*g), gf, tint);
      else
        EmitText(em, static_cast<Text&>(*g), gf, f.rsize.x > 0 || f.rsize.y > 0 ? pivot : glm::vec2(0.0f), tint);
    }
    if (g->raycastTarget && f.blocks) {
      // An entry is added even without a usable button, so panels and disabled buttons still cover
      // what lies beneath them.
      const bool usable = f.button && f.button->interactable && f.interactable;
      s.hits.push_back(HitEntry{corners, g, f.button, f.scroll, usable, !cp.world, f.clip, f.scissor});
    }
  }
}

// The order matters: orient, fit to content, place, process, arrange the children, then visit
// them. Each step reads what the one before it wrote.
void Visit(Node& n, const Frame& parent, const CanvasPass& cp, bool isRoot) {
  if (!n.activeSelf()) return;
  NodeParts parts = Classify(n);
  Frame f = parent;
  const bool landscape = S().landscape;
  if (parts.rect) parts.rect->Orient(landscape);
  if (parts.layout) parts.layout->Orient(landscape);
  // The root's frame comes from Update, which has already accounted for the canvas's own
  // placement; applying it here would count it twice.
  if (!isRoot) {
    if (parts.layout && parts.layout->fitContent && parts.rect) FitContent(n, *parts.layout, *parts.rect, landscape);
    const glm::vec3 lp = n.localPosition();
    const glm::vec3 sc = n.localScale();
    const float rz = glm::radians(n.localEulerAngles().z);
    if (parts.rect) {
      const RectTransform& rt = *parts.rect;
      const glm::vec2 amin = parent.rmin + rt.anchorMin * parent.rsize;
      const glm::vec2 amax = parent.rmin + rt.anchorMax * parent.rsize;
      // Stretched anchors add their share of the parent: anchors 0 to 1 in a parent 400 wide with
      // sizeDelta -20 give 380. Negative results become 0.
      const glm::vec2 size = glm::max(glm::vec2(0.0f), rt.sizeDelta + (rt.anchorMax - rt.anchorMin) * parent.rsize);
      const glm::vec2 ref = glm::mix(amin, amax, rt.pivot);
      f.m = parent.m * Translate(ref + glm::vec2(lp) + rt.offset()) * RotateScale(rz, glm::vec2(sc));
      f.rmin = -rt.pivot * size;
      f.rsize = size;
    } else {
      // Without a rectangle the node only moves the origin; its children still see the size and
      // rmin inherited from the parent.
      f.m = parent.m * Translate(glm::vec2(lp)) * RotateScale(rz, glm::vec2(sc));
    }
  }
  ProcessNode(n, f, parts, cp);
  if (parts.layout) ArrangeChildren(n, *parts.layout, f, landscape);
  for (std::size_t i = 0; i < n.childCount(); ++i) {
    Node* ch = n.GetChild(i);
    if (ch->GetComponent<Canvas>()) continue;  // a nested canvas is its own root
    Visit(*ch, f, cp, false);
  }
  // A list scrolled far down in one orientation may be shorter in the other: keep it in range.
  if (parts.scroll && S().turned) parts.scroll->ScrollBy(glm::vec2(0.0f));
}

bool HasCanvasAncestor(const Node& n) {
  for (Node* p = n.parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

}  // namespace

void UiSystem::Attach() { PointerRouter::Add(S().consumer, PointerRouter::kInterface); }
void UiSystem::Detach() {
  PointerRouter::Remove(S().consumer);
  // Releases a button still held, which would otherwise stay pressed with no release to come.
  S().consumer.Clear();
}

// The one list kept between passes; the next Update(true) replaces its contents.
const UiDrawList& UiSystem::drawList() { return S().draw; }
std::size_t UiSystem::elementCount() { return S().elements; }

void UiSystem::Update(bool geometry) {
  State& s = S();
  ++s.pass;
  s.geometry = geometry;
  const bool landscape = Canvas::Landscape();
  // Has to be worked out before the next line overwrites the previous orientation.
  s.turned = s.pass > 1 && landscape != s.landscape;
  s.landscape = landscape;
  s.elements = 0;
  s.hits.clear();
  // Clearing keeps the vectors' storage, so a steady interface stops allocating after the first
  // passes.
  if (geometry) {
    s.draw.vertices.clear();
    s.draw.batches.clear();
    s.draw.canvases.clear();
    s.draw.glyphs[0] = s.draw.glyphs[1] = nullptr;
  }
  Scene& scene = Scene::Current();
  s.camera = Camera::Main();
  if (s.camera) {
    s.viewProj = s.camera->ProjectionMatrix() * s.camera->ViewMatrix();
    const glm::quat r = s.camera->GetNode().rotation();
    s.camRight = r * glm::vec3(-1, 0, 0);  // the view looks along +Z, so screen-right is -X
    s.camUp = r * glm::vec3(0, 1, 0);
    s.camForward = r * glm::vec3(0, 0, 1);
  }
  // Order: world canvases far to near, then screen canvases by layer and sorting order.
  s.order.clear();
  for (Canvas* c : Canvas::All()) {
    Node* n = c->NodePtr();
    if (!n || n->scene() != &scene || !n->activeInHierarchy() || HasCanvasAncestor(*n)) continue;
    if (c->worldSpace && !s.camera) continue;
    float key;
    if (c->worldSpace) {
      // Below every screen canvas; by sorting order, then far to near (more negative z is
      // farther). The offsets stay small enough for a float to keep a tenth of a unit.
      const glm::vec4 v = s.camera->ViewMatrix() * glm::vec4(n->position(), 1.0f);
      const float order = static_cast<float>(std::clamp(c->sortingOrder, -Canvas::kWorldOrderLimit, Canvas::kWorldOrderLimit));
      // Neighbouring sorting orders are 10000 apart while depth spans only 8000, so depth decides
      // only between equal orders. Order 1 at depth -50 gives -2990050.
      key = -3e6f + order * 1e4f + std::clamp(v.z, -4e3f, 4e3f);
    } else {
      // The layer outranks the sorting order as long as orders differ by less than a million:
      // layer 2 with order 5 gives 2000005.
      key = static_cast<float>(static_cast<int>(c->layer)) * 1e6f + static_cast<float>(c->sortingOrder);
    }
    s.order.emplace_back(key, c);
  }
  // Stable insertion sort: a handful of canvases, and no temporary buffer (std::stable_sort allocates).
  for (std::size_t i = 1; i < s.order.size(); ++i)
    for (std::size_t j = i; j > 0 && s.order[j].first < s.order[j - 1].first; --j) std::swap(s.order[j], s.order[j - 1]);

  for (const auto& [key, canvas] : s.order) {
    Node& n = canvas->GetNode();
    CanvasPass cp;
    Frame root;
    cp.world = canvas->worldSpace;
    if (!cp.world) {
      cp.scale = Canvas::ScreenScale();
      // Screen size in canvas units: 1920 pixels at scale 2 are 960 units.
      root.rsize = {static_cast<float>(Screen::width) / cp.scale, static_cast<float>(Screen::height) / cp.scale};
      cp.toClip = glm::ortho(0.0f, root.rsize.x, 0.0f, root.rsize.y, -1.0f, 1.0f);
    } else {
      auto* rt = n.GetComponent<RectTransform>();
      if (rt) rt->Orient(S().landscape);  // its size is read here, before Visit turns it
      const glm::vec2 size = rt ? rt->sizeDelta : glm::vec2(100.0f);
      const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
      root.rsize = size;
      root.rmin = -pivot * size;
      const glm::vec3 scale = n.lossyScale() * canvas->DrawnWorldScale();
      // A positive lift moves the canvas towards the viewer, against the view direction.
      glm::mat4 model = glm::translate(glm::mat4(1.0f), n.position() - s.camForward * canvas->DepthLift());
      if (canvas->faceCamera) {
        // Canvas x to the camera's screen-right, y to its up: a billboard.
        glm::mat4 rot(1.0f);
        rot[0] = glm::vec4(s.camRight, 0.0f);
        rot[1] = glm::vec4(s.camUp, 0.0f);
        // With right being -X and up +Y in camera space, this axis points back at the camera and
        // the matrix stays a pure rotation.
        rot[2] = glm::vec4(glm::cross(s.camRight, s.camUp), 0.0f);
        model = model * rot;
      } else {
        model = model * glm::mat4_cast(n.rotation());
      }
      model = glm::scale(model, scale);
      cp.toClip = s.viewProj * model;
    }
    // Added before the visit because the emitter counts batches on the last canvas in the list.
    if (geometry) s.draw.canvases.push_back(UiCanvasDraw{canvas, cp.world, cp.toClip, static_cast<std::uint32_t>(s.draw.batches.size()), 0});
    Visit(n, root, cp, true);
  }
}

namespace {
// A target takes a press only where it is drawn: inside its rectangle and inside the masks above
// it, so a list row scrolled out of its viewport lets the press through to what is visible there.
bool Hits(const HitEntry& h, const glm::vec2& p) { return InQuad(h.corners, p) && (!h.clip || InScissor(h.scissor, p)); }
}  // namespace

// Searches the hits of the latest pass without refreshing them, last drawn first. Null when
// nothing there takes presses.
Graphic* UiSystem::Raycast(const glm::vec2& screen) {
  auto& hits = S().hits;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if (Hits(*it, screen)) return it->graphic;
  return nullptr;
}

// --- pointer -----------------------------------------------------------------------------------

void Consumer::Clear() {
  if (Button* b = pressed.Get()) b->SetPressed(false);
  pressed.Reset();
  scroll.Reset();
  dragging = false;
}

bool Consumer::OnPress(const PointerEvent& e) {
  Clear();
  UiSystem::Update(false);  // rectangles as they are now, whatever happened since the last frame
  const auto& hits = S().hits;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    if (!Hits(*it, e.position)) continue;
    start = last = e.position;
    // Only the topmost target counts. A disabled button is not pressed, yet the press still ends
    // here and does not fall through to what lies below.
    if (it->button && it->interactable) {
      pressed = Weak<Button>(it->button);
      it->button->SetPressed(true);
      auto* rt = it->button->GetNode().GetComponent<RectTransform>();
      // Uses the whole button rather than the graphic that was hit, so a press on the label may be
      // released anywhere on the button.
      buttonQuad = rt ? rt->screenCorners() : it->corners;
      buttonClip = it->clip;
      buttonScissor = it->scissor;
    }
    // A press can hold a button and a list together; OnMove decides between them once the pointer
    // travels far enough.
    if (it->scroll && it->screen) {
      scroll = Weak<ScrollRect>(it->scroll);
      scrollScale = Canvas::ScreenScale();
    }
    return true;  // the interface keeps presses that land on it from the scene
  }
  return false;
}

void Consumer::OnMove(const PointerEvent& e) {
  // Measured against the shorter screen side, so it grows with the resolution.
  const float tolerance = UiSystem::kDragTolerance * static_cast<float>(std::min(Screen::width, Screen::height));
  if (!dragging && glm::length(e.position - start) > tolerance) {
    dragging = true;
    // The button is let go for good: coming back to it does not press it again.
    if (Button* b = pressed.Get()) b->SetPressed(false);
    // Scrolling starts from where the drag began, so the content follows the finger exactly.
    last = start;
  }
  if (dragging) {
    // Pixels to canvas units: 30 pixels at scale 1.5 scroll by 20.
    if (ScrollRect* sr = scroll.Get()) sr->ScrollBy((e.position - last) / scrollScale);
    last = e.position;
  }
}

void Consumer::OnRelease(const PointerEvent& e) {
  Button* b = pressed.Get();
  // Decided before Clear, which resets the very fields it reads. The click needs a living button,
  // no drag, a button still pressed, and a release inside its visible outline.
  const bool click = b && !dragging && b->pressed() && InQuad(buttonQuad, e.position) &&
                     (!buttonClip || InScissor(buttonScissor, e.position));
  Clear();
  if (click && b->interactable) Audio::Play(g_clickCue);
  // Comes last, when the press is already cleared, so the click's handler runs with no button
  // held.
  if (click) b->Click();
}

void Consumer::OnCancel() { Clear(); }

void UiSystem::SetClickCue(Cue cue) { g_clickCue = cue; }

}  // namespace eng
