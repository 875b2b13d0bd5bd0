/*
 * Keeps the main screen's ad reward widgets in step with the records that ADRewardMgr hands out.
 * Each view holds a pointer to one ADRewardInfo and reads its state; broadcast messages say when
 * to look again, while the per-frame updates only redraw times. SetData starts the message
 * handling, and ClearData or the destructor must end it, because the callbacks hold `this`. The
 * makers at the end fill a bare node from a prefab before a proxy looks up its children. Taps only
 * open AdsWindow: no reward is granted and no timer is changed here.
 */
#include "ui/RewardTimePanelProxy.hpp"

#include "core/LocalAssetMgr.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/TimeText.hpp"
#include "ui/AdsWindow.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {
namespace {
// Accepts a null node, so views built on an incomplete prefab still work, and calls SetActive only
// on a real change.
void ShowNode(eng::Node* node, bool show) {
  if (node && node->activeSelf() != show) node->SetActive(show);
}
}  // namespace

// --- offer button --------------------------------------------------------------------------

ADRewardBtnView::ADRewardBtnView(ADRewardType type_, eng::Node* node) : type(type_), go(node) {
  // Hidden until Refresh or a message finds the reward on offer, whatever the prefab's own active
  // state is.
  ShowNode(go, false);
  info = ADRewardMgr::Instance().GetInfo(type);
  button = go ? go->GetComponent<eng::Button>() : nullptr;
  // The weak reference lets the destructor tell whether the button still exists; the raw pointer
  // cannot.
  buttonRef_ = button;
  if (button) listener_ = button->AddListener([this] { OnClick(); });
  txtTime = FindViewComponent<eng::Text>(go, kTextPath);
  RefreshTime();
}

// The listener captures `this`, so it has to go before the view does. An id of -1 means that none
// was ever added.
ADRewardBtnView::~ADRewardBtnView() {
  if (eng::Button* b = buttonRef_.Get(); b && listener_ >= 0) b->RemoveListener(listener_);
}

void ADRewardBtnView::Show(bool show) { ShowNode(go, show); }

void ADRewardBtnView::Refresh() { Show(info && info->state == ADRewardState::Show); }

// The sum restarts at zero instead of carrying the excess over: frames of 0.4 s give 0.4, 0.8,
// 1.2, then a redraw and 0. The text does not drift, since RefreshTime computes it from `info` and
// not from this sum. It runs while hidden too, so a button that appears shows a time about a
// second old at most.
void ADRewardBtnView::m_Update(float dt) {
  if (!info) return;
  curTime += dt;
  if (curTime < refreshTime) return;
  curTime = 0.0f;
  RefreshTime();
}

void ADRewardBtnView::RefreshTime() {
  if (!info || !txtTime) return;
  // The offer's remaining time, counting down from 05:00.
  const float a = info->hideTime > 0.0f ? info->curTime / info->hideTime : 0.0f;
  // With hideTime 300 and curTime 75, `a` is 0.25 and 0.75 * 300 gives 225 seconds left. A
  // hideTime of zero skips the division and gives 0. The cast drops fractions of a second.
  txtTime->SetText(MinutesSeconds(static_cast<std::int64_t>((1.0f - a) * info->hideTime)));
}

void ADRewardBtnView::OnClick() {
  if (info) AdsWindow::OpenWindow(info->adRewardType, nullptr);
}

// --- running badge -------------------------------------------------------------------------

ADRewardTimeView::ADRewardTimeView(ADRewardType type_, eng::Node* node) : type(type_), go(node) {
  ShowNode(go, false);
  imgIcon = FindViewComponent<eng::Image>(go, kIconPath);
  txtTime = FindViewComponent<eng::Text>(go, kTextPath);
  info = ADRewardMgr::Instance().GetInfo(type);
}

void ADRewardTimeView::Show(bool show) { ShowNode(go, show); }

// Only InUse and Ready change the badge; in any other state it stays as it was.
void ADRewardTimeView::Refresh() {
  if (!info) return;
  if (info->state == ADRewardState::InUse) {
    Show(true);
    // Drawn at once, because m_Update does nothing outside InUse and the text could otherwise show
    // an earlier run for up to a second.
    RefreshTime();
  } else if (info->state == ADRewardState::Ready) {
    Show(false);
  }
}

void ADRewardTimeView::m_Update(float dt) {
  if (!info || info->state != ADRewardState::InUse) return;
  curTime += dt;
  if (curTime < refreshTime) return;
  curTime = 0.0f;
  RefreshTime();
}

void ADRewardTimeView::RefreshTime() {
  if (!info || !txtTime) return;
  // The progress is used as the fraction still left: 0.25 of a 600-second run shows 150 seconds.
  const float left = info->GetTimeProgress() * static_cast<float>(info->maxRewardTime);
  txtTime->SetText(MinutesSeconds(static_cast<std::int64_t>(left)));
}

// --- panel ---------------------------------------------------------------------------------

RewardTimePanelProxy::RewardTimePanelProxy(eng::Node* panel) : ItemGO(panel) {
  // A path that is not found yields a null node, which AddBtn and AddTimeView skip, so a panel may
  // carry only some of the widgets.
  for (const auto& [path, type] : kButtons) AddBtn(FindViewNode(panel, path), type);
  for (const auto& [path, type] : kBadges) AddTimeView(FindViewNode(panel, path), type);
}

RewardTimePanelProxy::~RewardTimePanelProxy() { ClearMsg(); }

void RewardTimePanelProxy::AddBtn(eng::Node* node, ADRewardType type) {
  // One button per type: the first node wins, which keeps GetBtn's answer unambiguous.
  if (!node || GetBtn(type)) return;
  btnDic_.push_back(std::make_unique<ADRewardBtnView>(type, node));
}

void RewardTimePanelProxy::AddTimeView(eng::Node* node, ADRewardType type) {
  if (!node || GetView(type)) return;
  timeDic_.push_back(std::make_unique<ADRewardTimeView>(type, node));
}

// A linear search is enough for a handful of entries. The panel keeps ownership, and null means
// that the type has no button, as callers must check.
ADRewardBtnView* RewardTimePanelProxy::GetBtn(ADRewardType type) const {
  for (const auto& b : btnDic_)
    if (b->type == type) return b.get();
  return nullptr;
}

ADRewardTimeView* RewardTimePanelProxy::GetView(ADRewardType type) const {
  for (const auto& v : timeDic_)
    if (v->type == type) return v.get();
  return nullptr;
}

void RewardTimePanelProxy::Refresh() {
  for (const auto& b : btnDic_) b->Refresh();
  for (const auto& v : timeDic_) v->Refresh();
}

void RewardTimePanelProxy::Update() { Update(eng::Time::deltaTime); }

void RewardTimePanelProxy::Update(float dt) {
  for (const auto& b : btnDic_) b->m_Update(dt);
  for (const auto& v : timeDic_) v->m_Update(dt);
}

// The flag makes repeated SetData calls harmless; without it each handler would be registered
// again.
void RewardTimePanelProxy::InitMsg() {
  if (subscribed_) return;
  subscribed_ = true;
  Send::RegisterMsg(SendType::ADRewardShowBtn, BroadcastCallBack::Of<&RewardTimePanelProxy::OnShowBtn>(this));
  Send::RegisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&RewardTimePanelProxy::OnRewardShow>(this));
  Send::RegisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&RewardTimePanelProxy::OnRewardHide>(this));
  Send::RegisterMsg(SendType::ADRewardStateChange, BroadcastCallBack::Of<&RewardTimePanelProxy::OnStateChange>(this));
}

// Must mirror InitMsg line by line, since a handler is found again by the same method and object.
void RewardTimePanelProxy::ClearMsg() {
  if (!subscribed_) return;
  subscribed_ = false;
  // At shutdown the message hub may be gone before the panel; then there is nothing left to
  // unregister from.
  if (!Send::Exists()) return;
  Send::UnregisterMsg(SendType::ADRewardShowBtn, BroadcastCallBack::Of<&RewardTimePanelProxy::OnShowBtn>(this));
  Send::UnregisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&RewardTimePanelProxy::OnRewardShow>(this));
  Send::UnregisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&RewardTimePanelProxy::OnRewardHide>(this));
  Send::UnregisterMsg(SendType::ADRewardStateChange, BroadcastCallBack::Of<&RewardTimePanelProxy::OnStateChange>(this));
}

void RewardTimePanelProxy::OnShowBtn(Payload objs) {
  ADRewardBtnView* btn = GetBtn(objs[0].AsEnum<ADRewardType>());
  // The state is read again instead of relying on the message, so an offer that has already ended
  // does not bring its button back.
  if (btn && btn->info && btn->info->state == ADRewardState::Show) btn->Show(true);
}

void RewardTimePanelProxy::OnRewardShow(Payload objs) {
  if (objs[1].AsBool()) return;  // an offer: the main screen forwards it as ADRewardShowBtn
  if (ADRewardBtnView* btn = GetBtn(objs[0].AsEnum<ADRewardType>())) btn->Show(false);
}

void RewardTimePanelProxy::OnRewardHide(Payload objs) {
  if (ADRewardBtnView* btn = GetBtn(objs[0].AsEnum<ADRewardType>())) btn->Show(false);
}

// Only the badge follows state changes; the offer buttons have their own show and hide messages.
void RewardTimePanelProxy::OnStateChange(Payload objs) {
  if (ADRewardTimeView* view = GetView(objs[0].AsEnum<ADRewardType>())) view->Refresh();
}

// --- flying reward -------------------------------------------------------------------------

FlyRewardProxy::FlyRewardProxy(eng::Node* node) : ItemGO(node) {
  button = FindViewComponent<eng::Button>(node, kButtonPath);
  buttonRef_ = button;
}

void FlyRewardProxy::SetData() {
  if (!button) return;
  // Has to come before the Fly below, which returns early when the button's node is already
  // active.
  Hide();
  // The id and the flag are checked separately, so a second SetData without ClearData adds neither
  // a second listener nor second handlers.
  if (listener_ < 0) listener_ = button->AddListener([this] { AdsWindow::OpenWindow(rewardType, nullptr); });
  if (!subscribed_) {
    subscribed_ = true;
    Send::RegisterMsg(SendType::ADRewardShowBtn, BroadcastCallBack::Of<&FlyRewardProxy::OnShowBtn>(this));
    Send::RegisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&FlyRewardProxy::OnRewardShow>(this));
    Send::RegisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&FlyRewardProxy::OnRewardHide>(this));
  }
  // An offer that began while another screen was up still deserves its flight.
  const ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(rewardType);
  if (info && info->state == ADRewardState::Show) Fly();
}

// Can be called repeatedly, and the destructor relies on it. The tweens are killed because their
// completion callbacks capture `this`. The button stays visible where it stopped; the next SetData
// hides it.
void FlyRewardProxy::ClearData() {
  tweenerX.Kill();
  tweenerY.Kill();
  if (eng::Button* b = buttonRef_.Get(); b && listener_ >= 0) b->RemoveListener(listener_);
  listener_ = -1;
  if (subscribed_ && Send::Exists()) {
    Send::UnregisterMsg(SendType::ADRewardShowBtn, BroadcastCallBack::Of<&FlyRewardProxy::OnShowBtn>(this));
    Send::UnregisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&FlyRewardProxy::OnRewardShow>(this));
    Send::UnregisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&FlyRewardProxy::OnRewardHide>(this));
  }
  subscribed_ = false;
}

void FlyRewardProxy::Fly() {
  eng::Button* b = buttonRef_.Get();
  if (!b) return;
  eng::Node& node = b->GetNode();
  if (node.activeSelf()) return;  // already flying or landed: one flight per offer
  tweenerX.Kill();
  tweenerY.Kill();
  landed_ = false;
  // With curY at 150 the flight starts at (1080, 410) and ends at (0, 150).
  node.SetLocalPosition({kStartX, curY + kDropHeight, 0.0f});
  node.SetActive(true);
  const eng::Weak<eng::Node> ref(&node);
  // Each tween writes one axis and reads the other back from the node, so the two can run together
  // without undoing each other's movement.
  tweenerX = eng::Tweens::Float(ref, kStartX, 0.0f, kFlyTime, [](eng::Node& n, float x) {
               const glm::vec3 p = n.localPosition();
               n.SetLocalPosition({x, p.y, p.z});
             }).SetEase(eng::Ease::OutCubic);
  // OutBack overshoots its target, so the button dips a little below curY before it settles.
  tweenerY = eng::Tweens::Float(ref, curY + kDropHeight, curY, kFlyTime, [](eng::Node& n, float y) {
               const glm::vec3 p = n.localPosition();
               n.SetLocalPosition({p.x, y, p.z});
             }).SetEase(eng::Ease::OutBack);
  // Both tweens last kFlyTime, so the end of the vertical one can stand for the end of the flight.
  tweenerY.OnComplete([this] { Land(); });
}

void FlyRewardProxy::Land() {
  landed_ = true;
  Bob(true);
}

// Runs one half of the bob and starts the opposite half on completion: 150 to 168 in 0.9 s, then
// back to 150, and so on. The chain ends when tweenerY is killed or the button is gone.
void FlyRewardProxy::Bob(bool up) {
  eng::Button* b = buttonRef_.Get();
  if (!b) return;
  // Starting from the current height avoids a jump at the point where one tween hands over to the
  // next.
  const float from = b->GetNode().localPosition().y;
  const float to = up ? curY + kBobHeight : curY;
  tweenerY = eng::Tweens::Float(eng::Weak<eng::Node>(&b->GetNode()), from, to, kBobTime, [](eng::Node& n, float y) {
               const glm::vec3 p = n.localPosition();
               n.SetLocalPosition({p.x, y, p.z});
             }).SetEase(eng::Ease::InOutSine);
  tweenerY.OnComplete([this, up] { Bob(!up); });
}

// Deactivating the node also re-arms Fly, whose guard lets a new offer start only from a hidden
// button.
void FlyRewardProxy::Hide() {
  tweenerX.Kill();
  tweenerY.Kill();
  landed_ = false;
  if (eng::Button* b = buttonRef_.Get()) ShowNode(&b->GetNode(), false);
}

void FlyRewardProxy::OnShowBtn(Payload objs) {
  if (objs[0].AsEnum<ADRewardType>() != rewardType) return;
  const ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(rewardType);
  if (info && info->state == ADRewardState::Show) Fly();
}

void FlyRewardProxy::OnRewardShow(Payload objs) {
  if (!objs[1].AsBool() && objs[0].AsEnum<ADRewardType>() == rewardType) Hide();  // granted
}

void FlyRewardProxy::OnRewardHide(Payload objs) {
  if (objs[0].AsEnum<ADRewardType>() == rewardType) Hide();  // lapsed or used
}

// --- the main screen's makers ----------------------------------------------------------------

namespace {
/// Gives a node that lacks its first contract child the content of template `name` (its
/// children, and its stacking when the node has none).
void FillFromTemplate(eng::Node& root, std::string_view name, std::string_view firstChild) {
  // The first child stands for the whole set: if it is there, the node is taken as complete and
  // left untouched.
  if (root.Find(firstChild)) return;
  auto templ = LocalAssetMgr::Instance().Load_UIPrefab(name);
  if (!templ) return;  // reported by the loader; the view is built on what there is
  if (auto* stack = templ->GetComponent<eng::LayoutGroup>(); stack && !root.GetComponent<eng::LayoutGroup>())
    root.AttachComponent(stack->Clone());
  // Clones are added, so the template keeps its own children.
  for (std::size_t i = 0; i < templ->childCount(); ++i) root.AddChild(templ->GetChild(i)->CloneTree());
}
}  // namespace

std::unique_ptr<RewardTimePanelProxy> MakeRewardTimePanel(eng::Node& root) {
  // The fill must come first, because the constructor looks up its child nodes once and never
  // again.
  FillFromTemplate(root, "ADRewardTime", RewardTimePanelProxy::kButtons[0].first);
  return std::make_unique<RewardTimePanelProxy>(&root);
}

std::unique_ptr<FlyRewardProxy> MakeFlyReward(eng::Node& root) {
  FillFromTemplate(root, "FlyReward", FlyRewardProxy::kButtonPath);
  return std::make_unique<FlyRewardProxy>(&root);
}

}  // namespace cw
