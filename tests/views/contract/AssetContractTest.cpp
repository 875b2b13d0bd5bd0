// The node paths, components, animator states and triggers the game's views look up, walked
// through the shipped templates. A renamed node fails here instead of silently stopping a view.
//
// To add your templates: append rows to kNodes (template, path from its root, component type
// name or "" for any node), kStates / kTriggers for animators, and kPrefixes for name families.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "views/common/BuildUI.hpp"
#include "views/common/Proxies.hpp"
#include "views/common/ResItem.hpp"
#include "views/common/SiteScene.hpp"
#include "views/facility/FacilityPointlView.hpp"
#include "views/facility/FacilityResearchersView.hpp"
#include "views/facility/FacilityView.hpp"
#include "workers/WorkerAgent.hpp"

namespace {

using cw::BuildUI;
using cw::FacilityPointlView;
using cw::FacilityView;
using cw::WorkerAgent;
using cw::WorkerBody;

// Turns the path, template and name constants that the views use into tables of expected nodes,
// animator states and triggers, then checks those tables against the prefabs on disk. NodeRows,
// StateRows and TriggerRows only build the lists and load nothing. The AssetContract fixture
// prepares the asset root and component types once, and its Load parses a template on first
// request and keeps it for the rest of that test. The tests walk the rows, find each node from the
// template's root and compare component type names or look up animator entries. Problems found
// while parsing a template count as failures of the test that loaded it.
struct NodeRow {
  std::string templ;
  std::string path;
  // Compared for equality with a component's TypeName(), so a row must give the exact type name.
  std::string component;  // "" = the node alone
};

// The row does not say whether its names are states or triggers. That depends on the function that
// built it, and the animator test carries a matching flag beside each list.
struct AnimRow {
  std::string templ;
  std::string path;
  std::vector<std::string> names;
};

// The facility templates are split by what is expected of them: devices need a working state on
// top of the others, points need truck and slot nodes, and offices need neither.
const std::vector<std::string> kDevices = {"MMetalPieceDevice", "MMetalStripDevice", "MMetalCurvedDevice",
                                           "MGlass3Device",     "MGlass4Device",     "MPaint"};
const std::vector<std::string> kPoints = {"MMetalPoint", "MGlassPoint"};
const std::vector<std::string> kOffices = {"MResearchUnits", "MResearchers"};
const std::vector<std::string> kWorkers = {"worker1", "worker2", "manager"};

// Gives the full asset name, which is also the key under which Load keeps the template.
std::string Facility(const std::string& n) { return "Prefab/" + std::string(FacilityView::kPoolGroup) + "/" + n; }
std::string Worker(const std::string& n) { return "Prefab/" + std::string(WorkerBody::kPoolGroup) + "/" + n; }

std::vector<NodeRow> NodeRows() {
  std::vector<NodeRow> rows;
  const std::string ui = "Prefab/" + std::string(BuildUI::kPoolGroup) + "/" + BuildUI::kTemplate;
  for (const char* p : {BuildUI::kContentPath, BuildUI::kSchedulePath, BuildUI::kWaitingPath}) rows.push_back({ui, p, ""});
  rows.push_back({ui, BuildUI::kWaitingTextPath, "Text"});
  rows.push_back({ui, BuildUI::kFillPath, "Image"});
  rows.push_back({ui, BuildUI::kScheduleFillPath, "Image"});
  rows.push_back({ui, BuildUI::kBoostPath, "Button"});
  // ResItem's paths are relative to one resource row, so the row's own path goes in front.
  rows.push_back({ui, std::string(BuildUI::kRowPath) + "/" + cw::ResItem::kIconPath, "Image"});
  rows.push_back({ui, std::string(BuildUI::kRowPath) + "/" + cw::ResItem::kTextPath, "Text"});
  // An empty path means the template's root, so here the Canvas must sit on the root node itself.
  rows.push_back({ui, "", "Canvas"});

  // A copy, so that the shared checks can run over 6 devices, 2 points and 2 offices, 10 templates
  // in all, while the separate lists stay usable below.
  std::vector<std::string> all = kDevices;
  all.insert(all.end(), kPoints.begin(), kPoints.end());
  all.insert(all.end(), kOffices.begin(), kOffices.end());
  for (const std::string& f : all) {
    const std::string t = Facility(f);
    for (const char* p : {FacilityView::kUIPosPath, FacilityView::kUIPosLevelUpPath, FacilityView::kSchedulePosPath})
      rows.push_back({t, p, ""});
    // These constants are relative to a model, so the model's name is put in front. The dust
    // effect is required under both models, the add-build effect only under Build1, and the
    // animator, get and upgrade effects only under Build2.
    rows.push_back({t, "Build2/" + std::string(FacilityView::kAnimRootPath), "Animator"});
    for (const char* fx : {FacilityView::kGetFXPath, FacilityView::kDustPath, FacilityView::kUpgradeEffectPath})
      rows.push_back({t, "Build2/" + std::string(fx), "ParticleSystem"});
    rows.push_back({t, "Build1/" + std::string(FacilityView::kAddBuildEffectPath), "ParticleSystem"});
    rows.push_back({t, "Build1/" + std::string(FacilityView::kDustPath), "ParticleSystem"});
    rows.push_back({t, "", "NavObstacle"});
    rows.push_back({t, cw::FacilityTag::kPath, "Canvas"});
    rows.push_back({t, cw::FacilityTag::kTextPath, "Text"});
  }
  // Only this template is asked for a level node, the parent of the marks shown per level.
  rows.push_back({Facility("MResearchUnits"), cw::FacilityResearchersView::kLevelPath, ""});
  for (const std::string& f : kPoints) {
    const std::string t = Facility(f);
    for (const char* p : {FacilityPointlView::kCarOrigPath, FacilityPointlView::kCarPartPath, FacilityPointlView::kTruckPath,
                          FacilityPointlView::kTruckUnitsPath, FacilityPointlView::kUnlockPath, FacilityPointlView::kLv1SlotsPath,
                          FacilityPointlView::kLv2SlotsPath})
      rows.push_back({t, p, ""});
    rows.push_back({t, FacilityPointlView::kLv1EffectPath, "ParticleSystem"});
    rows.push_back({t, FacilityPointlView::kLv2EffectPath, "ParticleSystem"});
  }
  for (const std::string& w : kWorkers) {
    const std::string t = Worker(w);
    rows.push_back({t, "", "NavAgent"});
    rows.push_back({t, WorkerBody::kAnimatorPath, "Animator"});
    rows.push_back({t, WorkerBody::kShowEffectPath, "ParticleSystem"});
    rows.push_back({t, WorkerBody::kCargoPath, "Canvas"});
    rows.push_back({t, WorkerBody::kCargoIconPath, "Image"});
    // One package group per material, each with at least two units named after their product.
    for (const auto& [type, name] : cw::EnumInfo<cw::EnumCurrencyType>::entries) {
      // None stands for no material, so it has no package group to look for.
      if (type == cw::EnumCurrencyType::None) continue;
      for (int i = 0; i < 2; ++i) rows.push_back({t, std::string(WorkerBody::kProductPath) + "/" + std::string(name) + "/" + std::string(name), ""});
    }
  }
  const std::string site = "Prefab/" + std::string(cw::SiteScene::kPoolGroup) + "/" + cw::SiteScene::kTemplate;
  rows.push_back({site, "", "NavMeshSurface"});
  rows.push_back({site, "Ground", "NavArea"});
  rows.push_back({site, "Main Camera", "Camera"});
  for (const std::string& f : all) {
    // A lot carries the name of its facility's template, so a new entry in the facility lists also
    // needs a lot of that name in the site. Each lot gives three rows: the lot itself and its
    // locked and ready marks.
    rows.push_back({site, std::string(cw::SiteScene::kLotsPath) + "/" + f, ""});
    for (const char* mark : {cw::SiteScene::kLotLockedPath, cw::SiteScene::kLotReadyPath})
      rows.push_back({site, std::string(cw::SiteScene::kLotsPath) + "/" + f + "/" + mark, "MeshRenderer"});
  }
  return rows;
}

std::vector<AnimRow> StateRows() {
  std::vector<AnimRow> rows;
  // Devices are the only group that must also have the working state; points and offices need just
  // upgrade and idle.
  for (const std::string& f : kDevices)
    rows.push_back({Facility(f), "Build2/Root/AnimRoot", {FacilityView::kStateUpgrade, FacilityView::kStateIdle, FacilityView::kStateWorking}});
  for (const std::string& f : kPoints) rows.push_back({Facility(f), "Build2/Root/AnimRoot", {FacilityView::kStateUpgrade, FacilityView::kStateIdle}});
  for (const std::string& f : kOffices) rows.push_back({Facility(f), "Build2/Root/AnimRoot", {FacilityView::kStateUpgrade, FacilityView::kStateIdle}});
  return rows;
}

std::vector<AnimRow> TriggerRows() {
  std::vector<AnimRow> rows;
  const std::vector<cw::WorkerAnimState> ordinary = {cw::WorkerAnimState::Idle, cw::WorkerAnimState::Run, cw::WorkerAnimState::Work};
  std::vector<std::string> names;
  // The trigger names are the enum's own names, so renaming an enum value changes what the
  // controllers must contain.
  for (auto s : ordinary) names.emplace_back(cw::EnumName(s));
  // push_back copies the list as it is now, so worker1 is held to three triggers. Hire and Talk
  // are appended afterwards and reach only worker2 and the manager, which need five.
  rows.push_back({Worker("worker1"), WorkerBody::kAnimatorPath, names});
  names.emplace_back(cw::EnumName(cw::WorkerAnimState::Hire));
  names.emplace_back(cw::EnumName(cw::WorkerAnimState::Talk));
  rows.push_back({Worker("worker2"), WorkerBody::kAnimatorPath, names});
  rows.push_back({Worker("manager"), WorkerBody::kAnimatorPath, names});
  return rows;
}

class AssetContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once before the suite's first test, because the asset root and the registered component
    // types are global state that the loads rely on.
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    eng::RegisterBuiltinComponents();
    cw::RegisterSceneProxies();  // the game's own behaviours some templates carry, as at start-up
  }
  /// Each template loaded once, with a clean report.
  eng::Node* Load(const std::string& name) {
    // A template named by many rows is parsed once per test, so its load issues are also reported
    // once per test and not once per row.
    auto it = loaded_.find(name);
    if (it != loaded_.end()) return it->second.get();
    eng::PrefabReport report;
    auto root = eng::PrefabLoader::FromAsset(name, report);
    // Issues are non-fatal: each one marks the test as failed, but the template is still returned
    // and its rows are still checked.
    for (const auto& issue : report.issues()) ADD_FAILURE() << name << ": " << issue.nodePath << ": " << issue.message;
    // The map takes ownership and the caller gets a borrowed pointer. A failed load is stored as
    // null too, so later requests for that name return null without trying again.
    return (loaded_[name] = std::move(root)).get();
  }
  // Owns the loaded trees. GoogleTest makes a new fixture object for each test, so nothing loaded
  // here carries over to the next one.
  std::map<std::string, std::unique_ptr<eng::Node>> loaded_;
};

TEST_F(AssetContract, EveryNodeAViewLooksUpIsInItsTemplate) {
  for (const NodeRow& r : NodeRows()) {
    eng::Node* root = Load(r.templ);
    // A missing template ends the test at once, since none of its rows could be looked up.
    ASSERT_NE(root, nullptr) << r.templ << " is missing";
    eng::Node* n = root->Find(r.path);
    if (!n) {
      // A missing node is only recorded and the loop moves on, so one run lists every missing node
      // of the templates that loaded.
      ADD_FAILURE() << r.templ << ": no node \"" << r.path << "\"";
      continue;
    }
    if (r.component.empty()) continue;
    bool found = false;
    // One match among the node's components is enough; their order and number do not matter.
    for (const auto& c : n->components()) found = found || c->TypeName() == r.component;
    EXPECT_TRUE(found) << r.templ << ": \"" << r.path << "\" has no " << r.component;
  }
}

TEST_F(AssetContract, FacilityModelsAreTheFirstTwoChildrenAndPackagesNameShippedProducts) {
  for (const auto& list : {kDevices, kPoints, kOffices})
    for (const std::string& f : list) {
      eng::Node* root = Load(Facility(f));
      ASSERT_NE(root, nullptr);
      // Must be fatal, because the two lines below index children 0 and 1 directly.
      ASSERT_GE(root->childCount(), 2u);
      // The position is checked as well as the name: a template with both models in the wrong
      // order fails here even though lookups by path would still succeed.
      EXPECT_EQ(root->GetChild(0)->name(), "Build1") << f;
      EXPECT_EQ(root->GetChild(1)->name(), "Build2") << f;
    }
  // Flying copies are taken from the "Product" group by the package's and the slot's name.
  for (const auto& [type, name] : cw::EnumInfo<cw::EnumCurrencyType>::entries)
    if (type != cw::EnumCurrencyType::None) {
      // Every currency except None needs a template of its own name in the Product group.
      EXPECT_NE(Load("Prefab/Product/" + std::string(name)), nullptr) << name;
    }
  // Enough stack slots for the largest stock shown: 48 metal, 24 glass.
  for (auto [f, slots] : {std::pair{"MMetalPoint", 48u}, std::pair{"MGlassPoint", 24u}}) {
    eng::Node* root = Load(Facility(f));
    // The stack is spread over two groups, so the direct children of both are added up.
    const std::size_t n = root->Find(FacilityPointlView::kLv1SlotsPath)->childCount() + root->Find(FacilityPointlView::kLv2SlotsPath)->childCount();
    // The total must match exactly, so a template with spare slots fails as well as one with too
    // few.
    EXPECT_EQ(n, slots) << f;
  }
}

TEST_F(AssetContract, AnimatorsHaveTheStatesAndTriggersTheViewsSet) {
  // Each list travels with a flag that picks the lookup: true searches the controller's states,
  // false its triggers.
  for (const auto& [rows, isState] : {std::pair{StateRows(), true}, std::pair{TriggerRows(), false}})
    for (const AnimRow& r : rows) {
      eng::Node* n = Load(r.templ)->Find(r.path);
      ASSERT_NE(n, nullptr) << r.templ << " " << r.path;
      const eng::Animator* a = n->GetComponent<eng::Animator>();
      // Without a controller there is nothing to search, so this stops the test before the lookups
      // dereference it.
      ASSERT_TRUE(a && a->controller()) << r.templ << " " << r.path;
      // Both lookups return an index, and a negative one means the name was not found. That is why
      // the check is for zero or more, zero being a valid first entry.
      for (const std::string& name : r.names)
        EXPECT_GE(isState ? a->controller()->FindState(name) : a->controller()->FindTrigger(name), 0)
            << r.templ << ": " << (isState ? "state " : "trigger ") << name;
    }
}

}  // namespace
