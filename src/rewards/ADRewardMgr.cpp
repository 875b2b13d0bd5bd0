/*
 * Creates the reward timers, feeds them the frame time and lets debug messages force state changes
 * on the two boosts. The timers ask back through IsRewardWorkerHide and IsOfferOnScreen before
 * they count towards an offer or let it lapse. Until Init has run, GetInfo gives null and
 * IsRewardInUse gives false.
 */
#include "rewards/ADRewardMgr.hpp"

#include "core/GamePorts.hpp"

#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/time/Time.hpp"

namespace cw {

void ADRewardMgr::Init() {
  AddTimeReward(ADRewardType::Manager, kOfferAfter, kBoostRunTime);
  AddTimeReward(ADRewardType::CarWorker, kOfferAfter, kBoostRunTime);
  // A run time of 0 makes this grant instant, so its timer falls back to Ready soon after Use.
  AddTimeReward(ADRewardType::Resources, kOfferAfter, 0);
  InitMsg();
}

void ADRewardMgr::AddTimeReward(ADRewardType type, int showTime, int rewardTime) {
  // A type already present is left alone, so a second Init keeps the existing timers and their
  // state.
  if (GetInfo(type)) return;
  // Each timer is a heap object of its own, so a pointer from GetInfo stays valid when the vector
  // grows; ManagerRewardView holds on to one.
  infoDic_.push_back(std::make_unique<ADRewardInfo>(type, showTime, rewardTime, kOfferLifetime));
}

ADRewardInfo* ADRewardMgr::GetInfo(ADRewardType type) const {
  for (const auto& info : infoDic_)
    if (info->adRewardType == type) return info.get();
  return nullptr;
}

bool ADRewardMgr::IsRewardInUse(ADRewardType type) const {
  const ADRewardInfo* info = GetInfo(type);
  return info && info->state == ADRewardState::InUse;
}

void ADRewardMgr::Update() { Update(eng::Time::deltaTime); }

void ADRewardMgr::Update(float deltaTime) {
  for (const auto& info : infoDic_) info->m_Update(deltaTime);
}

void ADRewardMgr::InitMsg() {
  Send::RegisterMsg(SendType::AddAdsResources, BroadcastCallBack::Of<&ADRewardMgr::OnAddAdsResources>(this));
  Send::RegisterMsg(SendType::CheatRewardAdReady, BroadcastCallBack::Of<&ADRewardMgr::OnCheatReady>(this));
  Send::RegisterMsg(SendType::CheatRewardADHide, BroadcastCallBack::Of<&ADRewardMgr::OnCheatHide>(this));
  Send::RegisterMsg(SendType::CheatRewardADShow, BroadcastCallBack::Of<&ADRewardMgr::OnCheatShow>(this));
}

// Passes the same method and object pairs as InitMsg, so a handler added there needs its line here
// too. The timers themselves stay in infoDic_.
void ADRewardMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::AddAdsResources, BroadcastCallBack::Of<&ADRewardMgr::OnAddAdsResources>(this));
  Send::UnregisterMsg(SendType::CheatRewardAdReady, BroadcastCallBack::Of<&ADRewardMgr::OnCheatReady>(this));
  Send::UnregisterMsg(SendType::CheatRewardADHide, BroadcastCallBack::Of<&ADRewardMgr::OnCheatHide>(this));
  Send::UnregisterMsg(SendType::CheatRewardADShow, BroadcastCallBack::Of<&ADRewardMgr::OnCheatShow>(this));
}

template <class Step>
void ADRewardMgr::ForBoosts(Step step) {
  for (ADRewardType type : {ADRewardType::CarWorker, ADRewardType::Manager})
    if (ADRewardInfo* info = GetInfo(type)) step(*info);
}

void ADRewardMgr::OnAddAdsResources(Payload) {
  for (FacilityPointData* point : {FacilityMgr::Instance().MetalFacility(), FacilityMgr::Instance().GlassFacility()})
    if (point) point->AddCount(kDebugResources);
  Send::SendMsg(SendType::RefreshResourcesCount);
}

void ADRewardMgr::OnCheatReady(Payload) {
  ForBoosts([](ADRewardInfo& i) { i.Show(); });
}
void ADRewardMgr::OnCheatHide(Payload) {
  ForBoosts([](ADRewardInfo& i) { i.Hide(); });
}
void ADRewardMgr::OnCheatShow(Payload) {
  // Use works from whatever state the timer is in, so a repeat during a run sets a new end 120 s
  // from now.
  ForBoosts([](ADRewardInfo& i) { i.Use(); });
}

bool ADRewardMgr::IsRewardWorkerHide() const {
  const IExtraWorker* worker = Ports().extraWorker;
  return !worker || !worker->IsInScene();
}

bool ADRewardMgr::IsOfferOnScreen(ADRewardType type) const {
  const IOffers* offers = Ports().offers;
  return offers && offers->OfferOnScreen() == type;
}

}  // namespace cw
