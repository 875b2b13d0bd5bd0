#pragma once
// What the interface draws: images (a sprite or a plain rectangle, tinted, sliced or filled)
// and texts. Both are drawn in the order of the hierarchy (parents before children, siblings in
// sibling order), so later siblings draw on top.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Font.hpp"
#include "platform/ui/UiComponent.hpp"

namespace eng {

struct Sprite;

class Graphic : public UiComponent {
 public:
  /// Tint multiplied with the sprite or glyph colours (linear 0..1 RGBA).
  glm::vec4 color{1.0f};
  void SetColor(const glm::vec4& c) { color = c; }
  /// Whether presses landing on it are caught (and kept from the scene behind).
  bool raycastTarget = true;

 protected:
  Graphic() = default;
  Graphic(const Graphic& other) = default;
  void LoadGraphic(PrefabFields& fields);
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
 public:
  std::string_view TypeName() const override { return "Image"; }
  UiKind kind() const override { return UiKind::Image; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
  void Load(PrefabFields& fields) override;

  /// The sprite drawn; null draws a plain rectangle in `color`.
  const Sprite* sprite() const { return sprite_; }
  void SetSprite(const Sprite* sprite) { sprite_ = sprite; }
  /// Sets the element's size to the sprite's pixel size (no-op without sprite or rectangle).
  void SetNativeSize();

  ImageType type = ImageType::Simple;
  /// Sliced: border widths in sprite pixels (left, bottom, right, top) that keep their size
  /// while the centre stretches.
  glm::vec4 border{0.0f};
  /// Filled: how the visible part grows with `fillAmount`.
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  /// Radial fills grow clockwise (true) or counter-clockwise.
  bool fillClockwise = true;
  /// Share shown, 0..1 (clamped). Only Filled images use it.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  /// Keep the sprite's aspect ratio inside the rectangle (Simple and Filled).
  bool preserveAspect = false;

 private:
  const Sprite* sprite_ = nullptr;
  float fillAmount_ = 1.0f;
};

/// Text alignment inside the element's rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// One glyph quad of a laid-out text, in the element's local units (pivot at the origin, y up).
struct TextQuad {
  glm::vec2 min, max;  // bottom-left, top-right
  glm::vec2 uv0, uv1;  // texture corners for min / max
};

class Text final : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string_view TypeName() const override { return "Text"; }
  UiKind kind() const override { return UiKind::Text; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }
  void Load(PrefabFields& fields) override;

  /// UTF-8 text. Composite formatting ("{0}") is the caller's job; "\n" breaks lines.
  const std::string& text() const {
    FollowKey();
    return text_;
  }
  /// Sets the text as given; unbinds the key.
  void SetText(std::string_view text);
  /// Binds the text to a string-table key (platform/ui/Strings.hpp): it shows tr(key) and follows
  /// every language switch. Templates bind with "textKey"; "" unbinds (the text stays).
  void SetKey(std::string_view key);
  const std::string& key() const { return key_; }
  /// Em size in canvas units (> 0).
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  FontStyle style() const { return style_; }
  void SetStyle(FontStyle style);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  /// Wrap lines at the rectangle's width (true) or let them run past it.
  bool wrap() const { return wrap_; }
  void SetWrap(bool wrap);
  /// Multiplier of the font's line height.
  float lineSpacing = 1.0f;
  /// Shrink to fit (> 0, canvas units): a text too wide or too tall for its rectangle, or with a
  /// word cut across lines, is laid out smaller, down to this em size, so long names never spill
  /// out of their buttons. 0 = off.
  float minFontSize = 0.0f;
  /// Em size of the last layout: fontSize (times the global scale), or less after shrinking to fit.
  float shownFontSize() const { return shownFontSize_; }
  /// Whether the last layout had to cut a word across lines (no break opportunity on a line).
  bool cutWord() const { return brokeWord_; }

  /// Multiplier of every text's em size, for players who read better with larger text (1 = as
  /// designed; clamped to 1..2). A text grows only as far as its rectangle allows: it shrinks back
  /// as shrink-to-fit does, down to its minFontSize, or to its own fontSize when it has none, so
  /// nothing spills out of its box that did not at 1. Texts lay out again on their next pass.
  static void SetGlobalScale(float scale);
  static float globalScale();

  /// The glyph quads for a rectangle of `size` with the pivot at `pivot`; recomputed only when
  /// the text, its settings or the rectangle changed. Valid until the next call.
  const std::vector<TextQuad>& Layout(const glm::vec2& size, const glm::vec2& pivot);
  /// Width and height of the laid-out text (after Layout), in canvas units.
  glm::vec2 preferredSize() const { return extent_; }

 private:
  mutable std::string text_;
  std::string key_;
  mutable std::uint32_t keyGeneration_ = 0;  // Strings::Generation() text_ was read at
  float fontSize_ = 36.0f;
  FontStyle style_ = FontStyle::Regular;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  bool wrap_ = true;
  float laidSpacing_ = -1.0f;
  mutable bool dirty_ = true;
  glm::vec2 laidSize_{-1.0f}, laidPivot_{-1.0f};
  std::vector<TextQuad> quads_;
  glm::vec2 extent_{0.0f};
  float laidMin_ = -1.0f;
  float laidScale_ = -1.0f;
  bool brokeWord_ = false;
  float shownFontSize_ = 0.0f;

  void LayoutAt(float em, const glm::vec2& size, const glm::vec2& pivot);
  /// Re-reads a bound key's text after a language switch.
  void FollowKey() const;
};

}  // namespace eng
