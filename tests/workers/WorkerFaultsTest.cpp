// Faults found in long play, each as the case that showed it.
#include <string>
#include <vector>

#include "core/ObjectPool.hpp"
#include "platform/nav/Navigation.hpp"
#include "workers/RewardCharacters.hpp"
#include "services/AdManager.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

/// A worker the test sends where it likes; it takes no errands.
class SentWorker : public cw::WorkerAgent {
 public:
  static constexpr const char* kTemplate = "worker2";
  using cw::WorkerAgent::WorkerAgent;
  void Go(const glm::vec3& to) { WalkTo(to, cw::WorkerState::Idle); }

 protected:
  void UpdateIdle() override {}
};

// At the top speed (researchers at level 10 with the manager: 12.5 units/s) the stopping distance
// is far beyond the arrival test; a walk must still end within twice its straight-line time.
TEST_F(SiteTest, AWalkAtTopSpeedArrivesWithinTwiceItsStraightLineTime) {
  // Every facility built, so every stand point is on the site; the researchers at level 10.
  for (int i = 1000; i <= 1009; ++i) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(i), i == 1005 ? 10 : 2);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(i), 3);
  }
  Start();
  cw::RewardCharacters::Instance().ClearMsg();  // the walker has the site to itself
  Run(0.1);  // the navigation mesh is built in the first frame
  SwitchManagerReward(true);
  struct Case {
    glm::vec3 from, to;
  };
  std::vector<Case> cases = {
      {{-11.0f, 0.0f, -6.0f}, {-6.7f, 0.0f, -6.0f}},   // 4.3 units along the homes
      {{-11.0f, 0.0f, -6.0f}, {-11.0f, 0.0f, -1.5f}},  // a short hop across
      {{-16.6f, 0.0f, -2.5f}, {-6.0f, 0.0f, -12.0f}},  // a long diagonal
  };
  SentWorker* sent = Workers().MakeRewardWorker<SentWorker>();
  ASSERT_NE(sent, nullptr);
  SentWorker& w = *sent;
  // And the errands' own walks: from each home to every facility's stand point and back.
  for (cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) {
    cw::FacilityView* view = cw::FacilityViewMgr::Instance().GetFacilityView(f->Type());
    if (!view) continue;
    for (const glm::vec3 home : {glm::vec3(-11.0f, 0.0f, -6.0f), glm::vec3(-6.5f, 0.0f, -6.0f), cw::WorkerMgr::showPos}) {
      const glm::vec3 stand = view->GetStandPos(home);
      cases.push_back({home, {stand.x, 0.1f, stand.z}});
      cases.push_back({{stand.x, 0.1f, stand.z}, home});
    }
  }
  for (const Case& c : cases) {
    const glm::vec3 from = eng::Navigation::ProjectOnto(c.from, cw::WorkerAgent::kGroundArea, 5.0f);
    const glm::vec3 to = eng::Navigation::ProjectOnto(c.to, cw::WorkerAgent::kGroundArea, 5.0f);
    SCOPED_TRACE("to " + std::to_string(to.x) + "," + std::to_string(to.z));
    w.SetData(false);
    w.Body().Place(from, cw::WorkerAgent::originAngle);
    w.RefreshMoveSpeed();
    ASSERT_FLOAT_EQ(w.MoveSpeed(), 12.5f);
    w.Go(to);
    // The straight-line time along the mesh path (its corners), at top speed.
    glm::vec3 corners[32];
    const int n = eng::Navigation::FindPath(from, to, corners, 32);
    ASSERT_GT(n, 0);
    float length = glm::distance(glm::vec2(from.x, from.z), glm::vec2(corners[0].x, corners[0].z));
    for (int i = 1; i < n; ++i) length += glm::distance(glm::vec2(corners[i - 1].x, corners[i - 1].z), glm::vec2(corners[i].x, corners[i].z));
    const float straight = length / w.MoveSpeed();
    const double start = eng::Time::time;
    ASSERT_TRUE(RunUntil([&] { return w.State() == cw::WorkerState::Idle; }, 30.0));
    const double took = eng::Time::time - start;
    EXPECT_LE(took, 2.0 * straight + 0.1) << "straight-line time " << straight;
    EXPECT_GT(took, 0.5 * straight) << "it walked";
  }
}

// Each delivery of an ordinary worker asks the advertisement service for an interstitial (its
// pacing decides whether one shows): the first request of a session finds the pacing ready.
TEST_F(SiteTest, AWorkersDeliveryAsksForAnInterstitial) {
  Start();
  const int before = cw::AdManager::Instance().InterstitialAdCount;
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  ASSERT_TRUE(RunUntil([] { return cw::LocalSave::GetInt("BuildData_Facility_1002_Metal", 0) >= 2; }, 60));
  Run(0.1);  // the submit routine asks once the units have landed
  EXPECT_EQ(cw::AdManager::Instance().InterstitialAdCount, before + 1);
  EXPECT_FALSE(cw::AdManager::Instance().isReadyInterTime) << "the request used the pacing";
}

}  // namespace
}  // namespace cwtest
