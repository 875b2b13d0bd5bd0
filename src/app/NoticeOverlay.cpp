#include "app/NoticeOverlay.hpp"

#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace cw {

namespace {
// Canvas units (1080 x 1920 reference): a card tall enough for four wrapped lines at phone size
// above its button.
constexpr float kCardHeight = 470.0f;
constexpr float kMargin = 40.0f;
constexpr float kFontSize = 44.0f;
constexpr glm::vec4 kInk{0.169f, 0.176f, 0.259f, 0.97f};    // #2B2D42: the game's deep ink
constexpr glm::vec4 kYellow{1.0f, 0.749f, 0.298f, 1.0f};    // #FFBF4C, with ink text (> 4.5:1)
constexpr glm::vec4 kInkText{0.078f, 0.082f, 0.169f, 1.0f};  // #14152B

eng::RectTransform& Rect(eng::Node& n, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 size) {
  auto& rt = n.AddComponent<eng::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.sizeDelta = size;
  return rt;
}

/// A rounded panel in `color` when the interface sprites loaded, a plain one when they did not.
eng::Image& Panel(eng::Node& n, const glm::vec4& color) {
  auto& image = n.AddComponent<eng::Image>();
  image.SetColor(color);
  if (const eng::Sprite* rounded = eng::SpriteLibrary::Get("UI", "ButtonWhite")) {
    image.SetSprite(rounded);
    image.type = eng::ImageType::Sliced;
    image.border = glm::vec4(40.0f);
  }
  return image;
}
}  // namespace

void NoticeOverlay::Show(std::string_view text) {
  if (!text_) {
    eng::Node& root = eng::Scene::Current().CreateNode("NoticeOverlay");
    root.MarkDontDestroyOnLoad();
    auto& canvas = root.AddComponent<eng::Canvas>();
    canvas.layer = eng::UiLayer::System;
    canvas.sortingOrder = 1000;

    // The card spans the screen's width less a margin and hangs below the top bar.
    eng::Node& band = root.AddChild("Band");
    Rect(band, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {-2.0f * kMargin, kCardHeight});
    band.SetLocalPosition({0.0f, -kTopOffset, 0.0f});
    Panel(band, kInk);
    // Read, then out of the way: a tap anywhere on the card hides it until the next notice.
    auto& hide = band.AddComponent<eng::Button>();
    hide.pressedScale = 1.0f;
    hide.AddListener([&band] { band.SetActive(false); });

    eng::Node& close = band.AddChild("Close");
    Rect(close, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {kCloseWidth, kCloseHeight});
    close.SetLocalPosition({0.0f, kMargin * 0.75f, 0.0f});
    Panel(close, kYellow);
    close.AddComponent<eng::Button>().AddListener([&band] { band.SetActive(false); });
    eng::Node& caption = close.AddChild("Text");
    Rect(caption, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-20.0f, -10.0f});
    auto& captionText = caption.AddComponent<eng::Text>();
    captionText.SetKey("notice.close");
    captionText.SetFontSize(kFontSize * 1.1f);
    captionText.minFontSize = kFontSize * 0.7f;
    captionText.SetStyle(eng::FontStyle::Bold);
    captionText.SetAlignment(eng::TextAnchor::MiddleCenter);
    captionText.color = kInkText;

    eng::Node& label = band.AddChild("Text");
    const float below = kMargin * 1.5f + kCloseHeight;  // room kept for the button
    Rect(label, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {-2.0f * kMargin, -(kMargin + below)});
    label.SetLocalPosition({0.0f, -kMargin, 0.0f});
    text_ = &label.AddComponent<eng::Text>();
    text_->SetFontSize(kFontSize);
    text_->minFontSize = kFontSize * 0.7f;
    text_->SetAlignment(eng::TextAnchor::MiddleCenter);
    text_->SetWrap(true);
    text_->color = {1.0f, 1.0f, 1.0f, 1.0f};
    band_ = &band;
  }
  band_->SetActive(true);
  if (!shown_.empty()) shown_ += '\n';
  shown_ += text;
  text_->SetText(shown_);
}

}  // namespace cw
