#include "app/NoticeOverlay.hpp"

#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace cw {

namespace {
// Canvas units (1080 x 1920 reference): a band tall enough for three wrapped lines at phone size.
constexpr float kBandHeight = 340.0f;
constexpr float kMargin = 40.0f;
constexpr float kFontSize = 40.0f;
}  // namespace

void NoticeOverlay::Show(std::string_view text) {
  if (!text_) {
    eng::Node& root = eng::Scene::Current().CreateNode("NoticeOverlay");
    root.MarkDontDestroyOnLoad();
    auto& canvas = root.AddComponent<eng::Canvas>();
    canvas.layer = eng::UiLayer::System;
    canvas.sortingOrder = 1000;

    eng::Node& band = root.AddChild("Band");
    auto& rt = band.AddComponent<eng::RectTransform>();
    rt.anchorMin = {0.0f, 1.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.pivot = {0.5f, 1.0f};
    rt.sizeDelta = {0.0f, kBandHeight};
    band.AddComponent<eng::Image>().SetColor({0.08f, 0.08f, 0.1f, 0.94f});
    // Read, then out of the way: a tap hides the band until the next notice.
    auto& close = band.AddComponent<eng::Button>();
    close.pressedScale = 1.0f;
    close.AddListener([&band] { band.SetActive(false); });

    eng::Node& hint = band.AddChild("Hint");
    auto& hrt = hint.AddComponent<eng::RectTransform>();
    hrt.anchorMin = {1.0f, 0.0f};
    hrt.anchorMax = {1.0f, 0.0f};
    hrt.pivot = {1.0f, 0.0f};
    hrt.sizeDelta = {600.0f, 60.0f};
    hint.SetLocalPosition({-kMargin, kMargin * 0.5f, 0.0f});
    auto& hintText = hint.AddComponent<eng::Text>();
    hintText.SetKey("notice.tap_to_close");
    hintText.SetFontSize(kFontSize * 0.75f);
    hintText.SetAlignment(eng::TextAnchor::LowerRight);
    hintText.color = {0.75f, 0.75f, 0.8f, 1.0f};

    eng::Node& label = band.AddChild("Text");
    auto& lrt = label.AddComponent<eng::RectTransform>();
    lrt.anchorMin = {0.0f, 0.0f};
    lrt.anchorMax = {1.0f, 1.0f};
    lrt.sizeDelta = {-2.0f * kMargin, -2.0f * kMargin};
    text_ = &label.AddComponent<eng::Text>();
    text_->SetFontSize(kFontSize);
    text_->SetAlignment(eng::TextAnchor::UpperLeft);
    text_->SetWrap(true);
    text_->color = {1.0f, 0.86f, 0.45f, 1.0f};
    band_ = &band;
  }
  band_->SetActive(true);
  if (!shown_.empty()) shown_ += '\n';
  shown_ += text;
  text_->SetText(shown_);
}

}  // namespace cw
