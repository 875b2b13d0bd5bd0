#include "rewards/StandInAdView.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/LocalAssetMgr.hpp"
#include "core/Util.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Graphic.hpp"
#include "services/SDKBundle.hpp"

namespace cw {
namespace {
template <class T>
T* ComponentAt(eng::Node* root, std::string_view path) {
  eng::Node* node = root ? root->Find(path) : nullptr;
  if (!node) {
    // Names the path, so a renamed template node shows up in the log while the view goes on
    // without it.
    if (root) eng::log::Warning("StandInAd template: missing node \"" + std::string(path) + "\"");
    return nullptr;
  }
  return node->GetComponent<T>();
}
}  // namespace

namespace {
/// Stands for the view until the first advertisement: the view (and its template) is only made
/// when something is to be shown.
class LazyScreen final : public IStandInAdScreen {
 public:
  void BeginAd(StandInAdKind kind, float seconds) override { StandInAdView::Instance().BeginAd(kind, seconds); }
  void EndAd() override {
    // Asks HasInstance first, so ending an advertisement never creates a view just to hide it.
    if (StandInAdView::HasInstance()) StandInAdView::Instance().EndAd();
  }
};
LazyScreen g_screen;
}  // namespace

IStandInAdScreen& StandInAdView::Screen() { return g_screen; }

void StandInAdView::Awake() {
  if (!KeepIfFirst()) return;
  GetNode().MarkDontDestroyOnLoad();
  eng::RegisterBuiltinComponents();  // the template is made of the engine's interface parts
  auto templ = LocalAssetMgr::Instance().Load_UIPrefab(kTemplate);
  if (!templ) return;  // reported by the loader; advertisements still play, unseen
  templ->SetActive(false);
  panel_ = &eng::Scene::Current().Instantiate(*templ, &GetNode());
  tag_ = ComponentAt<eng::Text>(panel_, kTagPath);
  title_ = ComponentAt<eng::Text>(panel_, kTitlePath);
  line_ = ComponentAt<eng::Text>(panel_, kLinePath);
  countdown_ = ComponentAt<eng::Text>(panel_, kCountdownPath);
  barFill_ = ComponentAt<eng::Image>(panel_, kBarFillPath);
}

void StandInAdView::BeginAd(StandInAdKind kind, float seconds) {
  kind_ = kind;
  // Redraw divides by total_, so a zero or negative length is raised to a millisecond.
  total_ = std::max(seconds, 1e-3f);
  remaining_ = total_;
  // No countdown value is negative, so -1 makes the first Redraw write the text even if the last
  // advertisement stopped on the same number.
  shownSeconds_ = -1;
  const bool rewarded = kind == StandInAdKind::Rewarded;
  if (rewarded) eng::log::Info("stand-in rewarded advertisement plays");
  if (tag_) tag_->SetKey(rewarded ? "standin.tag_rewarded" : "standin.tag");
  if (title_) title_->SetKey(rewarded ? "standin.title_rewarded" : "standin.title");
  if (line_) line_->SetKey(rewarded ? "standin.line_rewarded" : "standin.line");
  if (panel_) {
    panel_->SetActive(true);
    GetNode().SetAsLastSibling();
  }
  Redraw();
}

void StandInAdView::EndAd() {
  remaining_ = 0.0f;
  if (panel_) panel_->SetActive(false);
}

bool StandInAdView::IsShowing() const { return panel_ && panel_->activeSelf(); }

std::string_view StandInAdView::CountdownText() const { return countdown_ ? std::string_view(countdown_->text()) : std::string_view(); }

void StandInAdView::Update() {
  if (!IsShowing()) return;
  remaining_ = std::max(0.0f, remaining_ - eng::Time::deltaTime);
  Redraw();
}

void StandInAdView::Redraw() {
  if (barFill_) barFill_->SetFillAmount(1.0f - remaining_ / total_);
  // Rounded up: with 0.5 of 2 seconds left the bar is 0.75 full and the countdown says 1. At zero
  // it still says 1, through the floor below.
  const int seconds = static_cast<int>(std::ceil(remaining_));
  if (seconds == shownSeconds_ || !countdown_) return;
  shownSeconds_ = seconds;
  const bool rewarded = kind_ == StandInAdKind::Rewarded;
  Util::SetTr(countdown_, rewarded ? "standin.reward_in" : "standin.closes_in", {{"count", std::max(seconds, 1)}});
}

}  // namespace cw
