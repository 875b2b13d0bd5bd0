/*
 * Turns broadcasts into work on one current CarView: a target change binds a view, a delivery
 * refreshes it, and a move to parking sends a pooled copy flying while the view is cleared. Views
 * are cached by model name, so a model seen before is rebound rather than rebuilt. Parking runs in
 * a fixed order: pose the copy from the view, empty and fill a place, fly, then hide the view. The
 * flight itself is two chained tweens sharing one CarFlight record.
 */
#include "views/car/CarViewMgr.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ObjectPool.hpp"
#include "platform/tween/Tween.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/ParkViewMgr.hpp"
#include "views/common/BuildUI.hpp"

namespace cw {

void CarViewMgr::Init() {
  CarPartData* last = nullptr;
  for (CarPartData* part : CarMgr::Instance().CarPartDataList())
    if (part->State() == BuildingState::Building || part->State() == BuildingState::BuildOver) last = part;
  if (last) {
    BindView(last);
    // Sent after BindView because SetData registers the view's listener for this message; sent
    // earlier, the new view would miss it.
    Send::SendMsg(SendType::FreshLiftStep);
  }
  // A repeated Init rebinds the view but must not register the handlers twice; Clear resets the
  // flag.
  if (!registered_) {
    Send::RegisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&CarViewMgr::OnBuildCarTargetChange>(this));
    Send::RegisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&CarViewMgr::OnAirpartDataCountChange>(this));
    Send::RegisterMsg(SendType::MoveCarToParking, BroadcastCallBack::Of<&CarViewMgr::OnMoveCarToParking>(this));
    registered_ = true;
  }
}

void CarViewMgr::Update() {
  if (!carView_ || !carView_->BuildUI) return;
  const CarPartData* part = carView_->carPartData();
  carView_->BuildUI->ShowWaitingFor(part ? CarMgr::FacilityAheadOf(*part) : nullptr);
}

CarViewMgr::~CarViewMgr() {
  Clear();
}

void CarViewMgr::Clear() {
  // The destructor also comes through here, possibly after Send is gone.
  if (!registered_ || !Send::Exists()) return;
  Send::UnregisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&CarViewMgr::OnBuildCarTargetChange>(this));
  Send::UnregisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&CarViewMgr::OnAirpartDataCountChange>(this));
  Send::UnregisterMsg(SendType::MoveCarToParking, BroadcastCallBack::Of<&CarViewMgr::OnMoveCarToParking>(this));
  registered_ = false;
}

CarView* CarViewMgr::BindView(CarPartData* part) {
  // The name is both pool template and cache key: model 2 gives "Zadazi2".
  const std::string name = kCarGroup + std::to_string(CarMgr::Instance().GetRealCarLevel());
  CarView* view = nullptr;
  if (auto it = carViewDic_.find(name); it != carViewDic_.end()) {
    view = it->second.get();
  } else {
    eng::Node* item = ObjectPool::Instance().Get(kCarGroup, name, false);
    // On failure carView_ keeps the view it had.
    if (!item) return nullptr;
    view = carViewDic_.emplace(name, std::make_unique<CarView>(*item)).first->second.get();
  }
  view->SetData(part);
  carView_ = view;
  return view;
}

void CarViewMgr::OnBuildCarTargetChange(Payload objs) {
  if (objs.empty()) return;
  BindView(&objs[0].AsRef<CarPartData>());
}

void CarViewMgr::OnAirpartDataCountChange(Payload) {
  if (!carView_) return;
  carView_->BuildUI->RefreshCurrency();
  carView_->RefreshModle(true);
}

void CarViewMgr::OnMoveCarToParking(Payload objs) {
  if (objs.size() < 2) return;
  const int level = objs[0].AsInt();
  const int model = objs[1].AsInt();
  eng::Node* car = ObjectPool::Instance().Get(kParkGroup, kParkGroup + std::to_string(model), false);
  if (!car) return;
  MoveCarGO = car;
  const eng::Node* from = carView_ ? carView_->Trans : nullptr;
  car->SetPosition(from ? from->position() : BattleMgr::Instance().EnvToWorld(CarSpawnPos));
  if (from) car->SetRotation(from->rotation());

  // Emptied first, so a copy without an "FX" child does not switch the previous car's fires.
  FX.Reset();
  fireList_.clear();
  if (eng::Node* fx = car->Find(kFxPath)) {
    FX = fx;
    for (std::size_t i = 0; i < fx->childCount(); ++i) fireList_.emplace_back(fx->GetChild(i));
  }

  ParkViewMgr& parking = ParkViewMgr::Instance();
  ParkPosView* place = parking.PickPlace();
  // PickPlace may return an occupied place. GetPosView returns the same one emptied, which must
  // precede SetData: Empty afterwards would recycle the new car and save -1.
  if (place) place = parking.GetPosView(place->index);
  // Without parking places the car still takes off and lands where it rose.
  glm::vec3 target = car->position();
  if (place) {
    place->SetData(car, level);
    if (const eng::Node* spot = place->Trans.Get()) target = spot->position();
  }

  car->SetParent(nullptr, true);
  for (const auto& fire : fireList_)
    if (eng::Node* n = fire.Get()) n->SetActive(true);
  eng::Node* shadow = car->Find(kShadowPath);
  Fly(*car, shadow, target);
  if (place) place->ShowTire();
  // Comes after the view's position and rotation were copied, so the flying copy takes over where
  // the hidden car stood.
  if (carView_) carView_->ClearData();
  // The empty lift goes back down, so the next car starts on the floor.
  Send::SendMsg(SendType::FreshLift, {MsgArg::Int(kLiftHomeStep)});
}

CarViewMgr::CarFlight& CarViewMgr::TakeFlight() {
  // Callbacks hold raw pointers to records, so each is allocated separately and stays put when
  // flights_ grows.
  for (auto& f : flights_)
    if (!f->flying || !f->car.Get()) return *f;
  return *flights_.emplace_back(std::make_unique<CarFlight>());
}

void CarViewMgr::Fly(eng::Node& car, eng::Node* shadow, const glm::vec3& target) {
  if (shadow) {
    // Detached so that it stays on the ground while the car climbs, shrinking over the same two
    // seconds.
    shadow->SetParent(nullptr, true);
    eng::Tweens::LocalScale(*shadow, glm::vec3(0.0f), kRiseSeconds).SetEase(eng::Ease::InSine);
  }
  CarFlight& flight = TakeFlight();
  flight = {eng::Weak<eng::Node>(&car), eng::Weak<eng::Node>(shadow), target, true};
  const glm::vec3 start = car.position();
  // offsetY is an absolute height: a car at y = 0 climbs straight up to 23, x and z unchanged.
  eng::Tweens::Position(car, {start.x, offsetY, start.z}, kRiseSeconds)
      .SetEase(eng::Ease::InSine)
      .OnComplete([this, f = &flight] {
        eng::Node* c = f->car.Get();
        if (!c) {
          f->flying = false;
          return;
        }
        // The sideways move is a single jump at altitude; the descent then changes only the
        // height.
        c->SetPosition({f->target.x, offsetY, f->target.z});
        Send::SendMsg(SendType::FollowCarCamera);
        if (eng::Node* s = f->shadow.Get()) {
          s->SetPosition({f->target.x, s->position().y, f->target.z});
          eng::Tweens::LocalScale(*s, glm::vec3(1.0f), kDescentSeconds).SetEase(eng::Ease::OutSine);
        }
        eng::Tweens::Position(*c, f->target, kDescentSeconds).SetEase(eng::Ease::OutSine).OnComplete([this, f] {
          for (const auto& fire : fireList_)
            if (eng::Node* n = fire.Get()) n->SetActive(false);
          Send::SendMsg(SendType::MoveBackCamera);
          eng::Node* landed = f->car.Get();
          // Back under the car, so the next flight of this pooled copy finds it by kShadowPath
          // again.
          if (eng::Node* s = f->shadow.Get(); s && landed) s->SetParent(landed, true);
          // Cleared last, since TakeFlight may hand the record out from here on.
          f->flying = false;
        });
      });
}

}  // namespace cw
