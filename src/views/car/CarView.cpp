#include "views/car/CarView.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "refdata/RefCarPart.hpp"
#include "platform/tween/Tween.hpp"
#include "core/ObjectPool.hpp"
#include "platform/anim/Animator.hpp"
#include "views/car/BattleMgr.hpp"
#include "platform/ui/Canvas.hpp"
#include "views/common/BuildUI.hpp"

namespace cw {

namespace {
const std::vector<eng::Weak<eng::Node>> kNoGroup;
// Workers deliver from the lift's loading side, whatever side they come from.
constexpr glm::vec3 kStandPos{-8.28f, 0.0f, -1.22f};
}  // namespace

CarView::CarView(eng::Node& item) : IBuild(&item) {
  const std::size_t children = item.childCount();
  for (std::size_t k = 0; k + 1 < children; ++k) {
    const eng::Node* group = item.GetChild(k);
    auto& pieces = carPartDic_[static_cast<int>(k)];
    auto& nodes = groupNodes_[static_cast<int>(k)];
    for (std::size_t i = 0; i < group->childCount(); ++i) {
      eng::Node* piece = group->GetChild(i);
      pieces.push_back({piece, piece->localScale()});
      nodes.emplace_back(piece);
    }
  }
  eng::Node* overlay = ObjectPool::Instance().Get(BuildUI::kPoolGroup, BuildUI::kTemplate, false);
  BuildUI = std::make_unique<cw::BuildUI>(overlay);
  BuildUI->leansSideways = false;  // it keeps right of the car rather than leaning over it
  if (overlay) {
    overlay->SetPosition(GetBuildUIPos());
    overlay->SetParent(&item, true);
  }
}

CarView::~CarView() {
  if (listening_ && Send::Exists()) Send::UnregisterMsg(SendType::FreshLiftStep, BroadcastCallBack::Of<&CarView::OnFreshLiftStep>(this));
}

const std::vector<eng::Weak<eng::Node>>& CarView::Group(int key) const {
  auto it = groupNodes_.find(key);
  return it == groupNodes_.end() ? kNoGroup : it->second;
}

bool CarView::IsPieceShown(int i, int n, float p) {
  if (i < n - 1) return static_cast<float>(i) / static_cast<float>(n) < p;
  return p == 1.0f;
}

void CarView::SetData(CarPartData* part) {
  Send::RegisterMsg(SendType::FreshLiftStep, BroadcastCallBack::Of<&CarView::OnFreshLiftStep>(this));
  listening_ = true;
  carPartData_ = part;
  BuildData = part;
  BuildUI->SetData(this);
  eng::Node* root = Trans;
  if (!root) return;
  const glm::vec3 at = BattleMgr::Instance().EnvToWorld(pos_);
  root->SetPosition({at.x, root->position().y, at.z});
  // The whole model: a rebind after a restart or for the next car shows every part as it stands.
  const auto& parts = CarMgr::Instance().CarPartDataList();
  for (std::size_t k = 0; k < parts.size(); ++k) ApplyGroup(static_cast<int>(k), parts[k]->GetProgress(), false, false);
  if (eng::Animator* lift = BattleMgr::Instance().animLift) {
    eng::Node& liftNode = lift->GetNode();
    root->SetParent(&liftNode, true);
    if (BuildUI->Trans) BuildUI->Trans->SetParent(liftNode.parent(), true);
  }
  root->SetActive(true);
}

void CarView::ClearData() {
  if (listening_ && Send::Exists()) Send::UnregisterMsg(SendType::FreshLiftStep, BroadcastCallBack::Of<&CarView::OnFreshLiftStep>(this));
  listening_ = false;
  carPartData_ = nullptr;
  BuildData = nullptr;
  step_ = 0;
  BuildUI->ClearData();
  if (Trans) Trans->SetActive(false);
}

void CarView::ApplyGroup(int key, float p, bool isShowAnim, bool pop) {
  auto it = carPartDic_.find(key);
  if (it == carPartDic_.end()) return;
  auto& pieces = it->second;
  const int n = static_cast<int>(pieces.size());
  for (int i = 0; i < n; ++i) {
    Piece& piece = pieces[static_cast<std::size_t>(i)];
    eng::Node* node = piece.node.Get();
    if (!node) continue;
    const bool wanted = IsPieceShown(i, n, p);
    const bool fresh = isShowAnim && wanted && !node->activeSelf();
    if (node->activeSelf() != wanted) node->SetActive(wanted);
    if (fresh && pop) Pop(piece);
  }
}

void CarView::RefreshModle(bool isShowAnim) {
  if (!carPartData_) return;
  const int key = carPartData_->RefData().Index;
  ApplyGroup(key, carPartData_->GetProgress(), isShowAnim, key != LAST_PART_ID);
}

void CarView::Pop(Piece& piece) {
  eng::Node* node = piece.node.Get();
  // A pop still running on the node would end on its own target; the new one starts clean.
  eng::Tweens::KillTweensOf(*node);
  node->SetLocalScale(glm::vec3(0.0f));
  const std::uint32_t back = PopBackRecord(node, piece.scale);
  // The callback holds only an index (stored in place): a pop allocates nothing.
  eng::Tweens::LocalScale(*node, kPopOvershoot * piece.scale, kPopUpSeconds).OnComplete([back] {
    PopBack& r = PopBacks()[back];
    if (eng::Node* n = r.node.Get()) eng::Tweens::LocalScale(*n, r.scale, kPopBackSeconds);
    r.node.Reset();
  });
}

std::vector<CarView::PopBack>& CarView::PopBacks() {
  static std::vector<PopBack> records;
  return records;
}

std::uint32_t CarView::PopBackRecord(eng::Node* node, const glm::vec3& scale) {
  // One record per node at most (a new pop of a node replaces its killed one); a finished pop or
  // a destroyed node frees its record. So the list grows only to the pieces popping at once.
  std::vector<PopBack>& records = PopBacks();
  std::size_t slot = records.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const eng::Node* n = records[i].node.Get();
    if (n == node) {
      slot = i;
      break;
    }
    if (!n && slot == records.size()) slot = i;
  }
  if (slot == records.size()) records.emplace_back();
  records[slot] = {node, scale};
  return static_cast<std::uint32_t>(slot);
}

void CarView::OnFreshLiftStep(Payload) {
  for (const auto& [key, pieces] : carPartDic_) {
    if (key < step_) continue;
    bool hasHidden = false;
    for (const Piece& piece : pieces)
      if (const eng::Node* n = piece.node.Get(); n && !n->activeSelf()) hasHidden = true;
    if (!hasHidden) continue;
    if (key > step_) {
      step_ = key;
      Send::SendMsg(SendType::FreshLift, {MsgArg::Int(step_ + 1)});
    }
    return;
  }
}

eng::Node* CarView::GetStepTF() {
  auto it = carPartDic_.find(step_);
  if (it == carPartDic_.end() || it->second.empty()) return nullptr;
  const auto& pieces = it->second;
  int i = curPaint_;
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (const eng::Node* n = pieces[k].node.Get(); n && !n->activeSelf()) {
      i = static_cast<int>(k);
      curPaint_ = i;
      break;
    }
  int j = i + 1;
  const int last = static_cast<int>(pieces.size()) - 1;
  if (j > last) j = last;
  return pieces[static_cast<std::size_t>(j)].node.Get();
}

glm::vec3 CarView::GetStandPos(const glm::vec3& /*from*/) { return BattleMgr::Instance().EnvToWorld(kStandPos); }

glm::vec3 CarView::GetBuildUIPos() {
  // In the environment's frame, like the car's other places.
  const BattleMgr& env = BattleMgr::Instance();
  const glm::vec3 c = Trans ? env.WorldToEnv(Trans->position()) : pos_;
  return env.EnvToWorld({c.x + (eng::Canvas::Landscape() ? kLandscapeAbove : kAbove), 1.2f, c.z - kBeside});
}

}  // namespace cw
