/*
 * Moves units between the truck, the slots on the model and the workers, in step with the stock
 * held by PointData. Each unit produced takes the top slot off the stack, and a stock at zero
 * starts a refill: the truck tween, the Unload coroutine, ResetCount, then the return tween.
 * refilling_ stays true over that whole chain, so one truck at most is out. unitsInFlight_ holds
 * the reset back until the last unit has landed. SetData has to bind a point first, because the
 * handlers do nothing while PointData is null.
 */
#include "views/facility/FacilityPointlView.hpp"

#include <algorithm>
#include <string>

#include "core/Send.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/common/ProductFlight.hpp"
#include "views/common/ProductHolder.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {
namespace {

// Metal flies unrotated; every other product gets the same fixed turn, both from the truck and to
// a worker.
glm::vec3 UnitRotation(EnumCurrencyType product) {
  return product == EnumCurrencyType::Metal ? glm::vec3(0.0f) : glm::vec3(-75.0f, 90.0f, 0.0f);
}

}  // namespace

FacilityPointlView::FacilityPointlView(eng::Node* itemGO) : FacilityView(itemGO) {
  spawnCarTR = FindViewNode(Trans, kCarOrigPath);
  partCarTR = FindViewNode(Trans, kCarPartPath);
  PoductSpwnTR = FindViewNode(Trans, kTruckUnitsPath);
  UnlcokGO = FindViewNode(Trans, kUnlockPath);
  CarTR = FindViewNode(Trans, kTruckPath);
  SetNodeActive(CarTR, false);
  // Keys run on from the first level's slots into the second's: with 10 slots under Lv1, the first
  // slot under Lv2 gets key 10. A key is therefore a unit's place in the whole stack, counted from
  // 0.
  int key = 0;
  for (const char* path : {kLv1SlotsPath, kLv2SlotsPath})
    if (eng::Node* slots = FindViewNode(Trans, path))
      for (std::size_t i = 0; i < slots->childCount(); ++i) resDic[key++] = slots->GetChild(i);
  for (const char* path : {kLv1EffectPath, kLv2EffectPath}) {
    eng::Node* n = Trans ? Trans->Find(path) : nullptr;
    if (auto* ps = n ? n->GetComponent<eng::ParticleSystem>() : nullptr) {
      // Kept still until the base class's LevelGained plays this list.
      ps->Stop(true, true);
      upgradeEffectList.push_back(ps);
    }
  }
  if (UnlcokGO)
    for (std::size_t i = 0; i < UnlcokGO->childCount(); ++i) levelPartList.push_back(UnlcokGO->GetChild(i));
}

// The event handlers and the unload coroutine use this object, so both are cut off before its
// members go.
FacilityPointlView::~FacilityPointlView() {
  Unsubscribe();
  if (unloadRoutine_) CoDelegator::StopCoroutineEx(unloadRoutine_);
}

// subscribed_ names the object whose lists hold the two handles. Setting it to null makes a second
// call do nothing, so SetData and the destructor can both call this.
void FacilityPointlView::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_->EndProductEvent.Remove(endHandle_);
  subscribed_->ProductionMinusEvent.Remove(minusHandle_);
  subscribed_ = nullptr;
}

void FacilityPointlView::SetData(cw::FacilityData* facility) {
  FacilityView::SetData(facility);
  // The old handlers go before new ones are added; otherwise binding the same point twice would
  // run each handler twice per event.
  Unsubscribe();
  // Data of another kind gives null here, and the view then stays without stock handling.
  PointData = dynamic_cast<FacilityPointData*>(facility);
  if (!PointData) return;
  subscribed_ = PointData;
  endHandle_ = PointData->EndProductEvent.Add([this](IProductionWorker* w) { OnUnitProduced(w); });
  minusHandle_ = PointData->ProductionMinusEvent.Add([this] { OnStockLowered(); });
  RefreshCount();
  SetNodeActive(CarTR, false);
  // A point bound with no stock sends for the truck at once instead of waiting for an event.
  if (PointData->ResCount() <= 0) StartRefill();
}

void FacilityPointlView::RefreshLevel() {
  const int level = FacilityData ? FacilityData->Level() : 0;
  for (std::size_t i = 0; i < levelPartList.size(); ++i) levelPartList[i]->SetActive(static_cast<int>(i) < level);
}

// A slot is shown when its key is below the stock. With 10 slots, a stock of 3 shows keys 0 to 2
// and sets curShowIndex to 3; a stock of 12 shows all ten and gives 10. The result is then capped
// at MaxResCount.
void FacilityPointlView::RefreshCount() {
  if (!PointData) return;
  const int stock = PointData->ResCount();
  int top = -1;
  for (auto& [key, slot] : resDic) {
    const bool shown = key < stock;
    slot->SetActive(shown);
    if (shown) top = key;
  }
  if (top >= 0) curShowIndex = top + 1;
  curShowIndex = std::min(curShowIndex, PointData->MaxResCount());
}

// A stock above the maximum has units with no place on the stack, so the unit flies from the
// view's root and the slots stay as they are. Otherwise the top slot gives its unit: with
// curShowIndex 5, slot 4 is hidden and the index drops to 4.
void FacilityPointlView::OnUnitProduced(IProductionWorker* worker) {
  if (!PointData) return;
  const int stock = PointData->ResCount();
  if (stock > PointData->MaxResCount()) {
    FlyToWorker(worker, Trans ? Trans->position() : glm::vec3(0.0f));
    return;
  }
  if (stock <= 0) {
    StartRefill();
    return;
  }
  // No slot is left to take from; the key would be -1.
  if (curShowIndex == 0) return;
  const int key = curShowIndex - 1;
  auto it = resDic.find(key);
  if (it == resDic.end()) {
    eng::log::Error("ResDic Error: " + std::to_string(key));
    return;
  }
  FlyToWorker(worker, it->second->position());
  it->second->SetActive(false);
  curShowIndex -= 1;
}

void FacilityPointlView::FlyToWorker(IProductionWorker* worker, const glm::vec3& from) {
  auto* holder = dynamic_cast<IProductHolder*>(worker);
  // A worker that is no product holder has no hands to aim at, so the flight ends above its own
  // starting point.
  eng::Node* hands = holder ? holder->GetProductTR() : nullptr;
  const auto notify = [worker] {
    Send::SendMsg(SendType::RefreshWorkerCarry, {MsgArg::Ref<IProductionWorker>(worker), MsgArg::Bool(true)});
  };
  const EnumCurrencyType product = PointData->RefData().ProductionType;
  const glm::vec3 to = hands ? hands->position() : from;
  FlightSpec spec{EnumName(product), from, glm::vec3(kToWorkerScale), UnitRotation(product), kToWorkerSeconds};
  // Without the unit template the worker still shows what it carries.
  if (!FlyProduct(spec, {to + glm::vec3(0, 2.5f, 0), to + glm::vec3(0, 1.0f, 0)}, notify)) notify();
}

void FacilityPointlView::OnStockLowered() {
  if (PointData && PointData->ResCount() <= 0) StartRefill();
}

void FacilityPointlView::StartRefill() {
  // The stock is still zero while the truck is on its way, so without refilling_ each further
  // event would send it again.
  if (!PointData || PointData->ResCount() > 0 || refilling_) return;
  refilling_ = true;
  const float t = PointData->GetTransportMoveTime();
  auto arrived = [this, t] { unloadRoutine_ = CoDelegator::Coroutine(Unload(t)); };
  if (!CarTR || !spawnCarTR || !partCarTR) {
    arrived();  // no truck in the template: the stock still refills
    return;
  }
  CarTR->SetPosition(spawnCarTR->position());
  CarTR->SetActive(true);
  eng::Tweens::Position(*CarTR, partCarTR->position(), t).OnComplete(arrived);
}

Routine FacilityPointlView::Unload(float moveTime) {
  const int max = PointData->MaxResCount();
  // Spreads the unit starts over less than 2.5 seconds, with at most 0.1 s between two: a maximum
  // of 49 gives 2.5 / 50 = 0.05 s, while 9 would give 0.25 s and is cut to 0.1 s. The added 1 also
  // avoids dividing by zero.
  const float interval = std::min(2.5f / static_cast<float>(max + 1), 0.1f);
  isAdd = true;
  const EnumCurrencyType product = PointData->RefData().ProductionType;
  const glm::vec3 start = PoductSpwnTR ? PoductSpwnTR->position() : (Trans ? Trans->position() : glm::vec3(0.0f));
  // Units start on a fixed schedule from the first one, so frame rounding does not slow the stack.
  const double begin = eng::Time::time;
  for (int i = 0; i < max; ++i) {
    auto it = resDic.find(i);
    if (it == resDic.end()) {
      eng::log::Error("CoAddRes Key Error: " + std::to_string(i));
      continue;
    }
    eng::Node* slot = it->second;
    ++unitsInFlight_;
    FlightSpec spec{EnumName(product), start, glm::vec3(1.0f), UnitRotation(product), kUnloadSeconds};
    const auto landed = [this, slot] {
      slot->SetActive(true);
      --unitsInFlight_;
    };
    // When no flight can start, the unit lands on the spot. This keeps unitsInFlight_ balanced,
    // and without it the wait below would not end.
    if (!FlyProduct(spec, {slot->position()}, landed)) landed();
    // With an interval of 0.1 s the second unit is due at 0.1 s and the third at 0.2 s. If the
    // frame comes at 0.13 s, the next wait is only 0.07 s, and a unit already overdue starts
    // without waiting.
    const double due = begin + static_cast<double>(i + 1) * interval;
    if (eng::Time::time < due) co_await WaitSeconds(static_cast<float>(due - eng::Time::time));
  }
  while (unitsInFlight_ > 0) co_await NextFrame();
  isAdd = false;
  // The stock returns only now, when the slots already show it, and curShowIndex moves to the top
  // of the full stack.
  PointData->ResetCount();
  curShowIndex = max;
  unloadRoutine_ = {};
  if (!CarTR || !spawnCarTR) {
    refilling_ = false;
    co_return;
  }
  eng::Tweens::Position(*CarTR, spawnCarTR->position(), moveTime).OnComplete([this] {
    SetNodeActive(CarTR, false);
    // Has to be cleared before StartRefill, which returns at once while it is set.
    refilling_ = false;
    // Emptied again while the truck drove off: it turns round at once.
    StartRefill();
  });
}

}  // namespace cw
