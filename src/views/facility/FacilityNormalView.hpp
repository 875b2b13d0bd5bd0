#pragma once
// A processing device: its finished model plays "working" in step with each production cycle.
#include "economy/EventList.hpp"
#include "views/facility/FacilityView.hpp"

namespace cw {

class IProductionWorker;

class FacilityNormalView : public FacilityView {
 public:
  explicit FacilityNormalView(eng::Node* itemGO);
  ~FacilityNormalView() override;

  void SetData(cw::FacilityData* facility) override;
  void Update() override;

  bool IsCreating() const { return isCreating; }

 private:
  void OnStartProduct();
  void OnEndProduct();
  void Unsubscribe();

  eng::Animator* createAnim = nullptr;
  bool isCreating = false;
  /// Seconds of the running cycle, scaled by the facility's production speed.
  float curAnimTime = 0.0f;
  cw::FacilityData* subscribed_ = nullptr;
  EventList<>::Handle startHandle_ = 0;
  EventList<IProductionWorker*>::Handle endHandle_ = 0;
};

}  // namespace cw
