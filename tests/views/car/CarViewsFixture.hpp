#pragma once
// The car presentation's test world: the game's managers started in the game's own order on an
// eight-part car, with scene templates written by the test (so each case states the node counts
// it relies on) or the shipped ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/ObjectPool.hpp"
#include "economy/BuildData.hpp"
#include "economy/EconomyFixture.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/prefab/Prefab.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CameraMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkViewMgr.hpp"
#include "views/common/Proxies.hpp"

namespace cwtest {

/// Eight parts (Index 0..7), each 20 glass from the glass point, so any part can be filled at will.
inline std::vector<PartRow> EightParts() {
  std::vector<PartRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({1001 + i, {EnumCurrencyType::Glass}, {20}});
  return rows;
}

/// A model template: one group per entry of `groupSizes` (that many pieces, hidden), then a last
/// child that is not a group.
inline std::string ModelJson(const std::string& name, const std::vector<int>& groupSizes) {
  std::string s = R"({"name": ")" + name + R"(", "position": [0, 0.3, 0], "children": [)";
  for (std::size_t g = 0; g < groupSizes.size(); ++g) {
    s += R"({"name": "G)" + std::to_string(g) + R"(", "children": [)";
    for (int i = 0; i < groupSizes[g]; ++i)
      s += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "active": false, "scale": [2, 2, 2]})";
    s += "]},";
  }
  return s + R"({"name": "Stands"}]})";
}

inline std::string TireAnimator() {
  return R"({"type": "Animator", "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Show"}],
            "transitions": [{"from": "Any", "to": "Show", "trigger": "Show"}]})";
}

class CarViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    eng::RegisterBuiltinComponents();
    cw::RegisterSceneProxies();
    InstallTables(DefaultFacilities(), EightParts());
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("carviews_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    WriteFixtureTemplates({8, 3, 6, 3, 4, 2, 5, 4});
    eng::AssetRoot::SetRoot(root_.string());
    bus.emplace();
  }
  void TearDown() override {
    bus.reset();
    cw::ResetWorld();
    std::filesystem::remove_all(root_);
  }

  void Write(const std::string& asset, const std::string& json) {
    const auto file = root_ / (asset + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  /// Both models with the given group sizes, their parked copies (model 2's without tires),
  /// the environment and two parking places.
  void WriteFixtureTemplates(const std::vector<int>& groups) {
    Write("Prefab/Zadazi/Zadazi1", ModelJson("Zadazi1", groups));
    Write("Prefab/Zadazi/Zadazi2", ModelJson("Zadazi2", groups));
    const std::string fx = R"({"name": "FX", "children": [{"name": "Fire0", "active": false}, {"name": "Fire1", "active": false}]})";
    const std::string shadow = R"({"name": "Shadow", "position": [0, 0.02, 0]})";
    Write("Prefab/ZadaziPark/ZadaziPark1", R"({"name": "ZadaziPark1", "children": [{"name": "Body"}, {"name": "Part2", "children": [
        {"name": "W0", "components": [)" + TireAnimator() + R"(]}, {"name": "W1", "active": false, "components": [)" + TireAnimator() +
        R"(]}]}, )" + fx + "," + shadow + "]}");
    Write("Prefab/ZadaziPark/ZadaziPark2", R"({"name": "ZadaziPark2", "children": [{"name": "Body"}, )" + fx + "," + shadow + "]}");
    std::string lift = R"({"type": "Animator", "defaultState": "Idle", "states": [{"name": "Idle"})";
    std::string transitions;
    for (int n = 1; n <= 8; ++n) {
      lift += R"(, {"name": "Lift)" + std::to_string(n) + R"("})";
      transitions += std::string(n > 1 ? "," : "") + R"({"from": "Any", "to": "Lift)" + std::to_string(n) + R"(", "trigger": "Lift)" +
                     std::to_string(n) + R"("})";
    }
    lift += R"(], "transitions": [)" + transitions + "]}";
    Write("Prefab/Env/Env", R"({"name": "Env", "children": [
        {"name": "Main Camera", "position": [-20, 19, -12], "rotation": [40, 45, 0], "components": [{"type": "Camera", "main": true}]},
        {"name": "Factory", "children": [
          {"name": "Lift", "position": [-7.48, 0, 1.94], "components": [)" + lift + R"(]},
          {"name": "GetFX", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
        {"name": "TotalProgressUI", "children": [{"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "world"}], "children": [
          {"name": "imgFill", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "filled", "fillAmount": 0.5}]}]}]},
        {"name": "RandomPoint", "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})");
    Write("Prefab/Env/CarParkPos", R"({"name": "CarParkPos", "children": [
        {"name": "Pos0", "position": [2, 0, 12]}, {"name": "Pos1", "position": [6, 0, 9]}]})");
  }

  /// The managers' start-up, in the game's order.
  /// The tables are the test's own (installed in SetUp), so they are not loaded; the workers
  /// and facility views stay out.
  static void StartManagers() {
    ASSERT_TRUE(cw::InitManagers({"ObjectPool", "BattleMgr", "CurrencyMgr", "FacilityMgr", "CarMgr", "CameraMgr", "CarViewMgr",
                                  "ParkViewMgr"}));
  }
  /// The app killed and started again on the same save store.
  void Restart() {
    auto saved = cw::LocalSave::Entries();
    bus.reset();
    cw::ResetWorld();
    bus.emplace();
    eng::RegisterBuiltinComponents();
    cw::RegisterSceneProxies();
    InstallTables(DefaultFacilities(), EightParts());
    std::string error;
    ASSERT_TRUE(cw::LocalSave::ReplaceAll(saved, &error)) << error;
    StartManagers();
  }

  static cw::CarMgr& Cars() { return cw::CarMgr::Instance(); }
  static cw::CarPartData& Part(int id) { return *cw::CarMgr::Instance().GetCarParttDataByID(id); }
  static cw::CarViewMgr& Views() { return cw::CarViewMgr::Instance(); }
  static cw::ParkViewMgr& Parking() { return cw::ParkViewMgr::Instance(); }
  /// Starts a part and delivers `units` of its glass.
  static void StartAndDeliver(int id, int units) {
    ASSERT_TRUE(Part(id).StartBuild(true)) << id;
    if (units > 0) Part(id).AddCurrency(EnumCurrencyType::Glass, units);
  }
  /// Builds parts first..last in full, one after another.
  /// A part already under way is finished.
  static void BuildRange(int first, int last) {
    for (int id = first; id <= last; ++id) {
      if (Part(id).State() != BuildingState::Building) StartAndDeliver(id, 0);
      const cw::BuildData* glass = Part(id).BuildDataDic().Find(EnumCurrencyType::Glass);
      Part(id).AddCurrency(EnumCurrencyType::Glass, glass->CostCount() - glass->BuildCount());
    }
  }
  static void BuildUpTo(int last) { BuildRange(1001, last); }
  /// Which pieces of group `key` of the current view are shown, as "1100".
  static std::string Shown(int key) {
    std::string s;
    for (const auto& n : Views().carView()->Group(key)) s += n.Get() && n.Get()->activeSelf() ? '1' : '0';
    return s;
  }
  void RunSeconds(double seconds) { host_.RunSeconds(seconds); }

  /// Every message, registered before any manager so nested sends show in delivery order.
  std::optional<BusRecorder> bus;
  std::filesystem::path root_;
  eng::HeadlessHost host_{1.0f / 60.0f};
};

}  // namespace cwtest
