#pragma once
// Shared by the economy and car tests: a bus recorder that renders every message as
// "Code(arg,arg,...)", small design tables of our own, and a world set up like the game's start.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "services/SDKBundle.hpp"

namespace cwtest {

using cw::BuildingState;
using cw::EnumCurrencyType;
using cw::FacilityType;
using cw::SendType;

/// Renders one payload element; references show which record they point at.
inline std::string Render(const cw::MsgArg& a) {
  using K = cw::MsgArg::Kind;
  switch (a.kind()) {
    case K::Int: return std::to_string(a.AsInt());
    case K::Bool: return a.AsBool() ? "true" : "false";
    case K::Float: return std::to_string(a.AsFloat());
    case K::Enum:
      if (a.Is<EnumCurrencyType>()) return std::string(cw::EnumName(a.AsEnum<EnumCurrencyType>()));
      if (a.Is<FacilityType>()) return std::string(cw::EnumName(a.AsEnum<FacilityType>()));
      if (a.Is<cw::WorkerTaskType>()) return std::string(cw::EnumName(a.AsEnum<cw::WorkerTaskType>()));
      if (a.Is<BuildingState>()) return std::string(cw::EnumName(a.AsEnum<BuildingState>()));
      return "enum?";
    case K::Ref:
      if (a.Is<cw::FacilityData>()) return "F" + std::to_string(a.AsRef<cw::FacilityData>().BuildIndex());
      if (a.Is<cw::CarPartData>()) return "P" + std::to_string(a.AsRef<cw::CarPartData>().CarIndex());
      return "ref?";
  }
  return "?";
}

/// Records every message of every code, in delivery order, as "Name(a,b,c)" ("Name" when empty).
class BusRecorder {
 public:
  BusRecorder() { RegisterAll(std::make_integer_sequence<int, cw::kLastSendType + 1>{}); }
  ~BusRecorder() {
    if (cw::Send::Exists()) UnregisterAll(std::make_integer_sequence<int, cw::kLastSendType + 1>{});
  }
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  /// Everything recorded so far, then forgets it.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  /// Everything recorded so far whose code is not in `ignored`, then forgets all.
  std::vector<std::string> TakeWithout(std::initializer_list<SendType> ignored) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log_.size(); ++i) {
      bool skip = false;
      for (SendType t : ignored) skip = skip || codes_[i] == t;
      if (!skip) out.push_back(log_[i]);
    }
    log_.clear();
    codes_.clear();
    return out;
  }
  std::size_t Count(SendType code) const {
    std::size_t n = 0;
    for (SendType c : codes_) n += c == code;
    return n;
  }
  void Forget() {
    log_.clear();
    codes_.clear();
  }

 private:
  template <int C>
  void On(cw::Payload p) {
    std::string s(cw::SendTypeName(static_cast<SendType>(C)));
    if (!p.empty()) {
      s += '(';
      for (std::size_t i = 0; i < p.size(); ++i) s += (i ? "," : "") + Render(p[i]);
      s += ')';
    }
    log_.push_back(std::move(s));
    codes_.push_back(static_cast<SendType>(C));
  }
  template <int... C>
  void RegisterAll(std::integer_sequence<int, C...>) {
    ((C >= cw::kFirstSendType ? cw::Send::RegisterMsg(static_cast<SendType>(C), cw::BroadcastCallBack::Of<&BusRecorder::On<C>>(this))
                              : void()),
     ...);
  }
  template <int... C>
  void UnregisterAll(std::integer_sequence<int, C...>) {
    ((C >= cw::kFirstSendType
          ? cw::Send::UnregisterMsg(static_cast<SendType>(C), cw::BroadcastCallBack::Of<&BusRecorder::On<C>>(this))
          : void()),
     ...);
  }
  std::vector<std::string> log_;
  std::vector<SendType> codes_;
};

struct FacilityRow {
  int index;
  FacilityType type;
  int maxLevel;
  bool defUnlock;
  int baseGlass, glassAdd, baseMetal, metalAdd;
  float createTime;
  EnumCurrencyType input, output;
  bool useResearch = false;
};

struct PartRow {
  int id;
  std::vector<EnumCurrencyType> materials;
  std::vector<int> counts;
};

/// The small site the tests play on: two points built from the start, research units, the two
/// devices the car needs, and a paint shop; unlock order follows BuildIndex.
inline std::vector<FacilityRow> DefaultFacilities() {
  using E = EnumCurrencyType;
  return {
      {1000, FacilityType::MetalPoint, 5, true, 10, 5, 20, 8, 1.0f, E::None, E::Metal},
      {1001, FacilityType::GlassPoint, 5, true, 10, 5, 20, 8, 1.0f, E::None, E::Glass},
      {1002, FacilityType::ResearchUnits, 5, false, 4, 2, 6, 3, 0.0f, E::None, E::None, true},
      {1003, FacilityType::MetalPieceDevice, 5, false, 3, 1, 5, 2, 2.0f, E::Metal, E::MetalPiece},
      {1004, FacilityType::Glass3Device, 5, false, 3, 1, 5, 2, 2.0f, E::Glass, E::Glass3},
      {1005, FacilityType::Paint, 5, false, 2, 1, 2, 1, 2.0f, E::None, E::Paint},
  };
}

/// Three parts: glass and metal, then a device product, then device glass and metal.
inline std::vector<PartRow> DefaultParts() {
  using E = EnumCurrencyType;
  return {{1001, {E::Glass, E::Metal}, {2, 3}}, {1002, {E::MetalPiece}, {2}}, {1003, {E::Glass3, E::Metal}, {2, 1}}};
}

inline void InstallTables(const std::vector<FacilityRow>& facilities, const std::vector<PartRow>& parts) {
  cw::RefFacilityData::cacheMap.clear();
  for (const FacilityRow& r : facilities) {
    auto row = std::make_shared<cw::RefFacilityData>();
    row->BuildIndex = r.index;
    row->FacilityType = r.type;
    row->MaxLevel = r.maxLevel;
    row->DefUnlock = r.defUnlock;
    row->UseResearch = r.useResearch;
    row->BaseGrass = r.baseGlass;
    row->GrassAdd = r.glassAdd;
    row->BaseIron = r.baseMetal;
    row->IronAdd = r.metalAdd;
    row->Icon = "Icon" + std::to_string(r.index);
    row->CreateTime = r.createTime;
    row->CurrencyType = r.input;
    row->ProductionType = r.output;
    cw::RefFacilityData::cacheMap.insert_or_assign(r.index, row);
  }
  cw::RefCarPart::cacheMap.clear();
  int position = 0;
  for (const PartRow& r : parts) {
    auto row = std::make_shared<cw::RefCarPart>();
    row->CarPartId = r.id;
    row->PartName = "Part" + std::to_string(r.id);
    row->CurrencyType = r.materials;
    row->CurrencyCount = r.counts;
    row->Index = position++;
    cw::RefCarPart::cacheMap.insert_or_assign(r.id, row);
  }
}

/// The economy's managers, started as the game starts them (without the scene's).
inline void StartManagers() { ASSERT_TRUE(cw::InitManagers({"CurrencyMgr", "FacilityMgr", "CarMgr"})); }

/// A fresh world with our tables; the managers are started by each test (after it has put
/// whatever saved state it needs into the store).
class EconomyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
  }
  void TearDown() override { cw::ResetWorld(); }

  /// Simulates the app being killed and started again on the same save store (and tables).
  void Restart() {
    auto saved = cw::LocalSave::Entries();
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    std::string error;
    ASSERT_TRUE(cw::LocalSave::ReplaceAll(saved, &error)) << error;
    StartManagers();
  }

  static cw::FacilityMgr& Facilities() { return cw::FacilityMgr::Instance(); }
  static cw::CarMgr& Cars() { return cw::CarMgr::Instance(); }
  static cw::FacilityData& Fac(int index) { return *cw::FacilityMgr::Instance().GetFacilityDataByID(index); }
  static cw::CarPartData& Part(int id) { return *cw::CarMgr::Instance().GetCarParttDataByID(id); }
  static int SavedInt(const std::string& key, int def = -999) { return cw::LocalSave::GetInt(key, def); }
  /// Names of the analytics events sent so far.
  static std::vector<std::string> Analytics() {
    std::vector<std::string> names;
    for (const cw::AnalyticsEvent& e : cw::SDKBundle::RecentEvents()) names.push_back(e.name);
    return names;
  }
  static std::string SavedText(const std::string& key) { return cw::LocalSave::GetString(key, "<absent>"); }

  /// Delivers everything a facility still needs, metal then glass, in tasks of `capacity`.
  template <class Build>
  static void DeliverAll(Build& b, int capacity = 2) {
    while (b.State() == BuildingState::Building) {
      const cw::BuildTaskData t = b.GetTask(capacity);
      if (t.IsEmpty()) break;
      b.AddCurrency(t.CurrencyType, t.BuildCount);
    }
  }
  /// Runs the facility manager for `seconds` in 1/60 s frames.
  static void RunFor(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) cw::FacilityMgr::Instance().Update(1.0f / 60.0f);
  }
  /// Builds facility `index` from its current level up one, through deliveries and the timer.
  void BuildUp(int index) {
    cw::FacilityData& f = Fac(index);
    ASSERT_TRUE(f.StartBuild(true)) << index;
    DeliverAll(f);
    ASSERT_EQ(f.State(), BuildingState::WaitBuildOver) << index;
    RunFor(5.1f);
    ASSERT_EQ(f.State(), BuildingState::BuildOver) << index;
  }
};

}  // namespace cwtest
