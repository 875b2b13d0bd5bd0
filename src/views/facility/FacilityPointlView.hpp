#pragma once
// A resource point: its stock shown as units stacked on the model, a unit flying to the worker
// for each one collected, and the truck that drives in when the stock runs out, unloads a fresh
// stack and drives off. The refill of the stock itself happens when the unloading ends, so this
// view is part of the production loop.
#include <map>
#include <vector>

#include "economy/EventList.hpp"
#include "platform/tween/Tween.hpp"
#include "views/facility/FacilityView.hpp"

namespace cw {

class FacilityPointData;
class IProductionWorker;

class FacilityPointlView : public FacilityView {
 public:
  static constexpr const char* kCarOrigPath = "CarOrigPos";
  static constexpr const char* kCarPartPath = "CarPartPos";
  static constexpr const char* kTruckPath = "Truck";
  static constexpr const char* kTruckUnitsPath = "Truck/Pos";
  static constexpr const char* kUnlockPath = "Unlock";
  static constexpr const char* kLv1SlotsPath = "Unlock/Lv1/Production";
  static constexpr const char* kLv2SlotsPath = "Unlock/Lv2/Production";
  static constexpr const char* kLv1EffectPath = "Unlock/Lv1/Effect_Upgrade";
  static constexpr const char* kLv2EffectPath = "Unlock/Lv2/Effect_Upgrade";
  /// Flights: to a worker 0.25 s at scale 0.7, truck to slot 0.3 s.
  static constexpr float kToWorkerSeconds = 0.25f;
  static constexpr float kToWorkerScale = 0.7f;
  static constexpr float kUnloadSeconds = 0.3f;

  explicit FacilityPointlView(eng::Node* itemGO);
  ~FacilityPointlView() override;

  void SetData(cw::FacilityData* facility) override;
  /// Per-level part i is shown exactly when i < level.
  void RefreshLevel() override;
  /// Shows the first `stock` slots and recounts the top of the stack.
  void RefreshCount() override;

  int CurShowIndex() const { return curShowIndex; }
  bool IsRefilling() const { return refilling_; }
  std::size_t SlotCount() const { return resDic.size(); }

  cw::FacilityPointData* PointData = nullptr;
  eng::Node* CarTR = nullptr;

 private:
  void OnUnitProduced(IProductionWorker* worker);
  void OnStockLowered();
  void FlyToWorker(IProductionWorker* worker, const glm::vec3& from);
  void StartRefill();
  Routine Unload(float moveTime);
  void Unsubscribe();

  eng::Node* spawnCarTR = nullptr;
  eng::Node* partCarTR = nullptr;
  eng::Node* PoductSpwnTR = nullptr;
  int curShowIndex = 0;
  eng::Node* UnlcokGO = nullptr;
  std::vector<eng::Node*> levelPartList;
  std::map<int, eng::Node*> resDic;
  bool isAdd = false;
  /// A truck is out (arriving, unloading or leaving): a second refill must not start.
  bool refilling_ = false;
  int unitsInFlight_ = 0;
  CoroutineHandle unloadRoutine_;
  cw::FacilityPointData* subscribed_ = nullptr;
  EventList<IProductionWorker*>::Handle endHandle_ = 0;
  EventList<>::Handle minusHandle_ = 0;
};

/// The two points differ only in looking up no construction or upgrade effects.
class FacilityGlassPointView final : public FacilityPointlView {
 public:
  using FacilityPointlView::FacilityPointlView;
  void InitData() override {}
};

class FacilityMetalPointView final : public FacilityPointlView {
 public:
  using FacilityPointlView::FacilityPointlView;
  void InitData() override {}
};

}  // namespace cw
