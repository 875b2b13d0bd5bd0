/*
 * Carries out debug actions directly on the car and facility managers. Actions that name a target
 * look it up first; if that fails they return NoTarget with a reason and change nothing. Otherwise
 * the action is logged and then applied. Message codes take another way: DebugCodeNamed turns a
 * name into a code, and SendDebugCode sends it only if it is in kDebugCodes.
 */
#include "player/DebugOps.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/log/Log.hpp"

namespace cw::debug {
namespace {

using player::Outcome;
using player::Result;

void Announce(const std::string& what) { eng::log::Info("debug action: " + what); }

// The resource point with this index: the facility manager keeps the two points apart.
FacilityPointData* FindPoint(int buildIndex) {
  FacilityMgr& mgr = FacilityMgr::Instance();
  // Either point can be null and is then skipped.
  for (FacilityPointData* p : {mgr.MetalFacility(), mgr.GlassFacility()})
    if (p && p->BuildIndex() == buildIndex) return p;
  return nullptr;
}

// Called after FindPoint has failed, to tell an unknown index from a facility that exists but
// holds no resource.
Result NoPoint(int buildIndex) {
  if (!FacilityMgr::Instance().GetFacilityDataByID(buildIndex)) return {Outcome::NoTarget, "no facility " + std::to_string(buildIndex)};
  return {Outcome::NoTarget, "facility " + std::to_string(buildIndex) + " is not a resource point"};
}

}  // namespace

Result Deliver(int buildIndex, EnumCurrencyType currency, int count) {
  FacilityData* f = FacilityMgr::Instance().GetFacilityDataByID(buildIndex);
  if (!f) return {Outcome::NoTarget, "no facility " + std::to_string(buildIndex)};
  Announce("Deliver " + std::to_string(count) + " " + ToString(currency) + " to facility " + std::to_string(buildIndex));
  f->AddCurrency(currency, count);
  return {};
}

Result DeliverCar(int partId, EnumCurrencyType currency, int count) {
  CarPartData* part = nullptr;
  // The search does not stop at a match, so if two parts shared an index the last one would be
  // used.
  for (CarPartData* p : CarMgr::Instance().CarPartDataList())
    if (p->CarIndex() == partId) part = p;
  if (!part) return {Outcome::NoTarget, "no car part " + std::to_string(partId)};
  Announce("DeliverCar " + std::to_string(count) + " " + ToString(currency) + " to car part " + std::to_string(partId));
  part->AddCurrency(currency, count);
  return {};
}

Result RewardFacility() {
  Announce("RewardFacility");
  // No index is taken: the manager decides which facility is the current one.
  FacilityMgr::Instance().CompleteCurFacility();
  return {};
}

Result RewardCarPart() {
  Announce("RewardCarPart");
  CarMgr::Instance().CompleteCurCarPart();
  return {};
}

Result Refill(int buildIndex) {
  FacilityPointData* point = FindPoint(buildIndex);
  if (!point) return NoPoint(buildIndex);
  Announce("Refill resource point " + std::to_string(buildIndex));
  // Resets the point's count, whereas AddStock adds to it.
  point->ResetCount();
  return {};
}

Result AddStock(int buildIndex, int count) {
  FacilityPointData* point = FindPoint(buildIndex);
  if (!point) return NoPoint(buildIndex);
  Announce("AddStock " + std::to_string(count) + " at resource point " + std::to_string(buildIndex));
  point->AddCount(count);
  return {};
}

std::optional<SendType> DebugCodeNamed(std::string_view name) {
  // Every script line asks: the names are looked up once, not in the whole message list each time.
  static constexpr auto kNames = [] {
    std::array<std::string_view, kDebugCodes.size()> names{};
    for (std::size_t i = 0; i < kDebugCodes.size(); ++i) names[i] = SendTypeName(kDebugCodes[i]);
    return names;
  }();
  // Names and codes share their index, so the position of the match picks the code. The match is
  // exact, including upper and lower case.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return kDebugCodes[i];
  return std::nullopt;
}

Result SendDebugCode(SendType code) {
  // Keeps ordinary game messages from being sent this way, even when the caller did not get the
  // code from DebugCodeNamed.
  if (std::find(kDebugCodes.begin(), kDebugCodes.end(), code) == kDebugCodes.end())
    return {Outcome::NoTarget, std::string(SendTypeName(code)) + " is not a debug code"};
  // Logged before sending, so the line stands ahead of whatever the message sets off.
  Announce(std::string(SendTypeName(code)));
  Send::SendMsg(code);
  return {};
}

}  // namespace cw::debug
