#include "app/NoticeOverlay.hpp"

#include "platform/scene/Scene.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace cw {

namespace {
// Canvas units (1080 x 1920 reference): a band tall enough for three wrapped lines at phone size.
constexpr float kBandHeight = 280.0f;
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
    band.AddComponent<eng::Image>().SetColor({0.08f, 0.08f, 0.1f, 0.92f});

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
  }
  if (!shown_.empty()) shown_ += '\n';
  shown_ += text;
  text_->SetText(shown_);
}

}  // namespace cw
