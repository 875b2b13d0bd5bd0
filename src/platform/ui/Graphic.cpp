#include "platform/ui/Graphic.hpp"

#include <algorithm>

#include "platform/gfx/LineBreak.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"

namespace eng {

void Graphic::LoadGraphic(PrefabFields& fields) {
  color = fields.GetColor("color", color);
  raycastTarget = fields.GetBool("raycastTarget", raycastTarget);
}

void Image::Load(PrefabFields& fields) {
  LoadGraphic(fields);
  if (fields.Has("sprite")) {
    // "Atlas/Name": the atlas folder under Atlas/ and the PNG's name.
    const std::string ref = fields.GetString("sprite", "");
    const auto slash = ref.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == ref.size()) {
      fields.Report("sprite must be \"Atlas/Name\"");
    } else {
      sprite_ = SpriteLibrary::Get(ref.substr(0, slash), ref.substr(slash + 1));
      if (!sprite_) fields.Report("sprite \"" + ref + "\" not found");
    }
  }
  const std::string t = fields.GetString("imageType", "simple");
  if (t == "simple")
    type = ImageType::Simple;
  else if (t == "sliced")
    type = ImageType::Sliced;
  else if (t == "filled")
    type = ImageType::Filled;
  else
    fields.Report("imageType must be simple, sliced or filled");
  if (const auto* raw = fields.Raw("border"); raw && raw->is_number()) {
    border = glm::vec4(raw->get<float>());
  } else if (raw) {
    const auto b = fields.GetFloats("border");
    if (b.size() == 4)
      border = {b[0], b[1], b[2], b[3]};
    else if (b.size() == 1)
      border = glm::vec4(b[0]);
    else if (!b.empty())
      fields.Report("border must be [left, bottom, right, top] or one number");
  }
  const std::string m = fields.GetString("fillMethod", "horizontal");
  if (m == "horizontal")
    fillMethod = FillMethod::Horizontal;
  else if (m == "vertical")
    fillMethod = FillMethod::Vertical;
  else if (m == "radial")
    fillMethod = FillMethod::Radial360;
  else
    fields.Report("fillMethod must be horizontal, vertical or radial");
  fillOrigin = std::clamp(fields.GetInt("fillOrigin", fillOrigin), 0, 3);
  fillClockwise = fields.GetBool("fillClockwise", fillClockwise);
  SetFillAmount(fields.GetFloat("fillAmount", fillAmount_));
  preserveAspect = fields.GetBool("preserveAspect", preserveAspect);
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
  if (!sprite_ || !NodePtr()) return;
  if (auto* rt = GetNode().GetComponent<RectTransform>()) rt->sizeDelta = glm::vec2(sprite_->size);
}

namespace {
TextAnchor ParseAnchor(const std::string& s, bool& ok) {
  static const char* const names[] = {"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                                      "middleRight", "lowerLeft", "lowerCenter", "lowerRight"};
  for (int i = 0; i < 9; ++i)
    if (s == names[i]) return static_cast<TextAnchor>(i);
  ok = false;
  return TextAnchor::MiddleCenter;
}
}  // namespace

void Text::Load(PrefabFields& fields) {
  LoadGraphic(fields);
  SetText(fields.GetString("text", text_));
  if (fields.Has("textKey")) {
    const std::string key = fields.GetString("textKey", "");
    if (key.empty()) fields.Report("textKey must be a string-table key");
    else SetKey(key);
  }
  SetFontSize(fields.GetFloat("fontSize", fontSize_));
  minFontSize = std::max(0.0f, fields.GetFloat("minFontSize", minFontSize));
  const std::string st = fields.GetString("fontStyle", style_ == FontStyle::Bold ? "bold" : "regular");
  if (st == "bold")
    SetStyle(FontStyle::Bold);
  else if (st == "regular")
    SetStyle(FontStyle::Regular);
  else
    fields.Report("fontStyle must be regular or bold");
  if (fields.Has("alignment")) {
    bool ok = true;
    SetAlignment(ParseAnchor(fields.GetString("alignment", ""), ok));
    if (!ok) fields.Report("alignment must be upperLeft .. lowerRight");
  }
  SetWrap(fields.GetBool("wrap", wrap_));
  lineSpacing = fields.GetFloat("lineSpacing", lineSpacing);
}

void Text::SetText(std::string_view text) {
  key_.clear();
  if (text == text_) return;
  text_.assign(text);
  dirty_ = true;
}
void Text::SetKey(std::string_view key) {
  key_.assign(key);
  keyGeneration_ = 0;
  FollowKey();
}
void Text::FollowKey() const {
  if (key_.empty() || keyGeneration_ == Strings::Generation()) return;
  const std::string& t = tr(key_);  // may load the tables first, which moves the generation
  keyGeneration_ = Strings::Generation();
  if (t != text_) text_ = t, dirty_ = true;
}
void Text::SetFontSize(float size) {
  size = std::max(1.0f, size);
  if (size != fontSize_) fontSize_ = size, dirty_ = true;
}
void Text::SetStyle(FontStyle style) {
  if (style != style_) style_ = style, dirty_ = true;
}
void Text::SetAlignment(TextAnchor a) {
  if (a != alignment_) alignment_ = a, dirty_ = true;
}
void Text::SetWrap(bool wrap) {
  if (wrap != wrap_) wrap_ = wrap, dirty_ = true;
}

namespace {
float g_textScale = 1.0f;
}  // namespace

void Text::SetGlobalScale(float scale) { g_textScale = std::clamp(scale, 1.0f, 2.0f); }
float Text::globalScale() { return g_textScale; }

const std::vector<TextQuad>& Text::Layout(const glm::vec2& size, const glm::vec2& pivot) {
  FollowKey();
  if (!dirty_ && size == laidSize_ && pivot == laidPivot_ && lineSpacing == laidSpacing_ && minFontSize == laidMin_ &&
      g_textScale == laidScale_)
    return quads_;
  dirty_ = false;
  laidSize_ = size;
  laidPivot_ = pivot;
  laidSpacing_ = lineSpacing;
  laidMin_ = minFontSize;
  laidScale_ = g_textScale;
  float em = fontSize_ * g_textScale;
  LayoutAt(em, size, pivot);
  // Shrink to fit: 10 % smaller each time, never below minFontSize (a slack of half a unit keeps
  // rounding from shrinking a text that fits). A word cut across lines does not fit either. A
  // text scaled up without a minFontSize shrinks back no further than its own size.
  constexpr float kSlack = 0.5f;
  const float floor = minFontSize > 0.0f ? std::min(minFontSize, em) : (g_textScale > 1.0f ? fontSize_ : 0.0f);
  while (floor > 0.0f && em > floor && (brokeWord_ || extent_.x > size.x + kSlack || extent_.y > size.y + kSlack)) {
    em = std::max(floor, em * 0.9f);
    LayoutAt(em, size, pivot);
  }
  shownFontSize_ = em;
  return quads_;
}

void Text::LayoutAt(float em, const glm::vec2& size, const glm::vec2& pivot) {
  quads_.clear();
  brokeWord_ = false;

  Font& font = Font::Get(style_);
  const float s = em / Font::kBasePixels;
  const float width = size.x;
  // Pass 1: glyphs on baselines at y = 0, x from each line's start; remember each quad's line.
  struct LineInfo {
    std::size_t firstQuad;
    float width;
  };
  static thread_local std::vector<LineInfo> lines;  // reused scratch: layout runs on text changes only
  static thread_local std::vector<LineBreak> breaks;
  lines.clear();
  FindLineBreaks(text_, breaks);
  std::size_t lineFirst = 0;
  float penX = 0.0f;
  float inkX = 0.0f;  // the line's width without its trailing blanks
  // The last place on the line where it may break: the first quad after it, the pen there and
  // the line's width before it.
  bool canBreak = false;
  std::size_t breakQuad = 0;
  float breakX = 0.0f, breakInk = 0.0f;
  char32_t prev = 0;
  const Glyph* prevGlyph = nullptr;
  auto finishLine = [&](float w) {
    lines.push_back(LineInfo{lineFirst, w});
    lineFirst = quads_.size();
    penX = 0.0f;
    inkX = 0.0f;
    canBreak = false;
    prevGlyph = nullptr;
  };
  std::size_t index = 0;
  for (std::size_t i = 0; i < text_.size(); ++index) {
    const char32_t cp = DecodeUtf8(text_, i);
    if (cp == '\n') {
      finishLine(inkX);
      continue;
    }
    if (cp == '\r') continue;
    const bool blank = cp == ' ' || cp == 0x3000 || cp == '\t';
    if (index < breaks.size() && breaks[index] != LineBreak::None && penX > 0.0f) {
      canBreak = true;
      breakQuad = quads_.size();
      breakX = penX;
      breakInk = inkX;
    }
    const Glyph& g = font.GetGlyph(cp);
    float kern = prevGlyph ? font.Kerning(*prevGlyph, prev, g, cp) * s : 0.0f;
    const float adv = g.advance * s;
    // A glyph overflows when its ink or its advance passes the edge: the line's width counts
    // advances, and an ideographic full stop's ink ends well before its advance does.
    const float right = penX + kern + std::max(g.offset.x * s + g.size.x * s, adv);
    if (wrap_ && width > 0.0f && !blank && penX > 0.0f && right > width) {
      if (canBreak) {
        // Move what follows the last break opportunity to a new line.
        lines.push_back(LineInfo{lineFirst, breakInk});
        lineFirst = breakQuad;
        for (std::size_t q = breakQuad; q < quads_.size(); ++q) quads_[q].min.x -= breakX, quads_[q].max.x -= breakX;
        penX -= breakX;
        inkX = std::max(0.0f, inkX - breakX);
        canBreak = false;
        if (penX <= 0.0f) kern = 0.0f;
      } else {
        brokeWord_ = true;  // no break opportunity on the line: the word itself is cut
        finishLine(inkX);
        kern = 0.0f;
      }
    }
    penX += kern;
    if (g.size.x > 0.0f) {
      TextQuad q;
      q.min = {penX + g.offset.x * s, -(g.offset.y + g.size.y) * s};
      q.max = {penX + (g.offset.x + g.size.x) * s, -g.offset.y * s};
      q.uv0 = {g.uv0.x, g.uv1.y};  // bottom-left of the quad: texture rows run top to bottom
      q.uv1 = {g.uv1.x, g.uv0.y};
      quads_.push_back(q);
    }
    penX += adv;
    if (!blank) inkX = penX;
    prev = cp;
    prevGlyph = &g;
  }
  finishLine(inkX);

  // Pass 2: place lines inside the rectangle.
  const float ascent = font.ascent() * s, descent = font.descent() * s;
  const float lineH = font.lineHeight() * s * lineSpacing;
  const float n = static_cast<float>(lines.size());
  const float blockH = ascent + descent + (n - 1.0f) * lineH;
  const int a = static_cast<int>(alignment_);
  const int row = a / 3, col = a % 3;
  const float left = -pivot.x * size.x, bottom = -pivot.y * size.y, top = bottom + size.y;
  float baseline0 = 0.0f;
  if (row == 0)
    baseline0 = top - ascent;
  else if (row == 1)
    baseline0 = (top + bottom) * 0.5f + blockH * 0.5f - ascent;
  else
    baseline0 = bottom + descent + (n - 1.0f) * lineH;
  float maxW = 0.0f;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::size_t end = l + 1 < lines.size() ? lines[l + 1].firstQuad : quads_.size();
    const float w = lines[l].width;
    maxW = std::max(maxW, w);
    const float x0 = left + static_cast<float>(col) * 0.5f * (size.x - w);
    const float y0 = baseline0 - static_cast<float>(l) * lineH;
    for (std::size_t q = lines[l].firstQuad; q < end; ++q) {
      quads_[q].min += glm::vec2(x0, y0);
      quads_[q].max += glm::vec2(x0, y0);
    }
  }
  extent_ = {maxW, blockH};
}

}  // namespace eng
