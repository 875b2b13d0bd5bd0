/*
 * Plays a facility's working animation in step with its production. SetData subscribes to the
 * facility's start and end events, these switch isCreating on and off, and Update advances the
 * pose while it is on.
 */
#include "views/facility/FacilityNormalView.hpp"

#include "economy/FacilityData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"

namespace cw {

FacilityNormalView::FacilityNormalView(eng::Node* itemGO) : FacilityView(itemGO) {
  if (Build2)
    if (eng::Node* n = Build2->Find(kAnimRootPath)) createAnim = n->GetComponent<eng::Animator>();
}

FacilityNormalView::~FacilityNormalView() { Unsubscribe(); }

void FacilityNormalView::Unsubscribe() {
  // Remembers which facility the two handles belong to, so they are removed from that one even
  // after the view is bound to another.
  if (!subscribed_) return;
  subscribed_->StartProductEvent.Remove(startHandle_);
  subscribed_->EndProductEvent.Remove(endHandle_);
  subscribed_ = nullptr;
}

void FacilityNormalView::SetData(cw::FacilityData* facility) {
  curAnimTime = 0.0f;
  isCreating = false;
  FacilityView::SetData(facility);
  // Dropping the old handlers first means that binding the same facility twice does not run them
  // twice.
  Unsubscribe();
  if (!facility) return;
  subscribed_ = facility;
  startHandle_ = facility->StartProductEvent.Add([this] { OnStartProduct(); });
  endHandle_ = facility->EndProductEvent.Add([this](IProductionWorker*) { OnEndProduct(); });
}

void FacilityNormalView::OnStartProduct() {
  curAnimTime = 0.0f;
  isCreating = true;
}

void FacilityNormalView::OnEndProduct() {
  curAnimTime = 0.0f;
  isCreating = false;
  if (createAnim) createAnim->Play(kStateIdle, 0, 0.0f);
}

void FacilityNormalView::Update() {
  if (!isCreating || !FacilityData) return;
  curAnimTime += eng::Time::deltaTime * FacilityData->CreateSpeed();
  const float length = FacilityData->RefData().CreateTime;
  // Sets the pose from elapsed production time as a share of CreateTime: at speed 2, half a second
  // counts as 1.0, which is 0.25 of a CreateTime of 4. The length check avoids dividing by zero.
  if (createAnim && length > 0.0f) createAnim->Play(kStateWorking, 0, curAnimTime / length);
}

}  // namespace cw
