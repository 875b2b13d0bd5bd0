// The build queue's rules, played once with facilities and once with car parts: both managers
// keep their queue in the same BuildQueue, so each rule must hold for both kinds alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/BuildQueue.hpp"
#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"

namespace cwtest {
namespace {

using V = std::vector<std::string>;

struct Facilities {
  using Build = cw::FacilityData;
  static constexpr const char* kKey = "FACILITY_RECORD_LIST";
  static constexpr const char* kNoBuild = "ids of no facility";
  // Upgrades of built facilities; 1005 is at its top level and refuses every start.
  static constexpr int kFirst = 1002, kSecond = 1003, kThird = 1004, kBlocked = 1005;
  static constexpr bool kLiftMoves = false;
  static cw::BuildQueue<Build>& Queue() { return cw::FacilityMgr::Instance().Schedule(); }
  static Build& Get(int id) { return *cw::FacilityMgr::Instance().GetFacilityDataByID(id); }
  static int Id(const Build& b) { return b.BuildIndex(); }
};

struct CarParts {
  using Build = cw::CarPartData;
  static constexpr const char* kKey = "CAR_RECORD_LIST";
  static constexpr const char* kNoBuild = "ids of no car part";
  // 1003 refuses to start while 1002 is unfinished.
  static constexpr int kFirst = 1001, kSecond = 1002, kThird = 1003, kBlocked = 1003;
  static constexpr bool kLiftMoves = true;
  static cw::BuildQueue<Build>& Queue() { return cw::CarMgr::Instance().Schedule(); }
  static Build& Get(int id) { return *cw::CarMgr::Instance().GetCarParttDataByID(id); }
  static int Id(const Build& b) { return b.CarIndex(); }
};

template <class Kind>
class BuildQueueRules : public EconomyTest {
 protected:
  using Build = typename Kind::Build;
  void SetUp() override {
    EconomyTest::SetUp();
    // Every facility built once (so each part's producers stand), the paint shop at its top.
    for (const FacilityRow& r : DefaultFacilities()) {
      cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(r.index), r.index == 1005 ? r.maxLevel : 1);
      cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(r.index), 3);
    }
    StartManagers();
  }
  static cw::BuildQueue<Build>& Queue() { return Kind::Queue(); }
  static Build& B(int id) { return Kind::Get(id); }
  static std::vector<int> Ids() {
    std::vector<int> ids;
    for (const Build* b : Queue().Entries()) ids.push_back(Kind::Id(*b));
    return ids;
  }
  static std::string Saved(std::initializer_list<int> ids) {
    std::string text = R"({"target":[)";
    for (int id : ids) text += (text.back() == '[' ? "" : ",") + std::to_string(id);
    return text + "]}";
  }
};

using Kinds = ::testing::Types<Facilities, CarParts>;
class KindNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, Facilities> ? "Facilities" : "CarParts";
  }
};
TYPED_TEST_SUITE(BuildQueueRules, Kinds, KindNames);

TYPED_TEST(BuildQueueRules, ABuildIsQueuedOnceAndEveryAddIsAnnounced) {
  using K = TypeParam;
  BusRecorder bus;
  this->Queue().Add(&this->B(K::kFirst));
  this->Queue().Add(&this->B(K::kFirst));
  EXPECT_EQ(this->Ids(), std::vector<int>{K::kFirst});
  EXPECT_EQ(bus.Take(), (V{"ScheduleChange", "ScheduleChange"}));
  EXPECT_EQ(this->SavedText(K::kKey), this->Saved({K::kFirst}));
  EXPECT_TRUE(this->Queue().Contains(&this->B(K::kFirst)));
  EXPECT_FALSE(this->Queue().Contains(&this->B(K::kSecond)));
}

TYPED_TEST(BuildQueueRules, FullAtTwoEntriesButAddNeverRefuses) {
  using K = TypeParam;
  this->Queue().Add(&this->B(K::kFirst));
  EXPECT_FALSE(this->Queue().IsFull());
  this->Queue().Add(&this->B(K::kSecond));
  EXPECT_TRUE(this->Queue().IsFull());
  // The player's operations check IsFull; the queue itself takes what it is given.
  this->Queue().Add(&this->B(K::kThird));
  EXPECT_EQ(this->Ids(), (std::vector<int>{K::kFirst, K::kSecond, K::kThird}));
}

TYPED_TEST(BuildQueueRules, AFinishedBuildLeavesAndTheNextStarts) {
  using K = TypeParam;
  ASSERT_TRUE(this->B(K::kFirst).StartBuild(true));
  this->Queue().Add(&this->B(K::kSecond));
  BusRecorder bus;
  this->B(K::kFirst).RewardComplete();
  EXPECT_EQ(this->Ids(), std::vector<int>{K::kSecond});
  EXPECT_EQ(this->B(K::kSecond).State(), BuildingState::Building);
  EXPECT_EQ(this->SavedText(K::kKey), this->Saved({K::kSecond}));
  // The queue's news comes last; the car's lift moves on just before it.
  const V sent = bus.TakeWithout({SendType::FacilityCurrencyChange, SendType::AirpartDataCountChange, SendType::RewardComplete,
                                  SendType::CarDataCountChange});
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.back(), "ScheduleChange");
  EXPECT_EQ(sent[sent.size() - 2] == "FreshLiftStep", K::kLiftMoves) << ::testing::PrintToString(sent);
}

TYPED_TEST(BuildQueueRules, AHeadThatMayNotStartWaitsAtTheHead) {
  using K = TypeParam;
  ASSERT_TRUE(this->B(K::kFirst).StartBuild(true));
  this->Queue().Add(&this->B(K::kBlocked));
  const BuildingState before = this->B(K::kBlocked).State();
  this->B(K::kFirst).RewardComplete();
  EXPECT_EQ(this->Ids(), std::vector<int>{K::kBlocked});
  EXPECT_EQ(this->B(K::kBlocked).State(), before);
  EXPECT_EQ(this->SavedText(K::kKey), this->Saved({K::kBlocked}));
}

TYPED_TEST(BuildQueueRules, APaidReservationWaitsBehindABuildOrStartsAtOnce) {
  using K = TypeParam;
  // Something still under way: the build waits in the queue, untouched.
  EXPECT_FALSE(this->Queue().Reserve(this->B(K::kSecond), true));
  EXPECT_NE(this->B(K::kSecond).State(), BuildingState::Building);
  // Nothing under way: it starts at once, joining the queue as a started build does.
  EXPECT_TRUE(this->Queue().Reserve(this->B(K::kFirst), false));
  EXPECT_EQ(this->B(K::kFirst).State(), BuildingState::Building);
  EXPECT_EQ(this->Ids(), (std::vector<int>{K::kSecond, K::kFirst}));
}

TYPED_TEST(BuildQueueRules, ARestartRestoresTheSavedOrderAndDropsWhatTheRulesForbid) {
  using K = TypeParam;
  cw::LocalSave::SetList<int>(K::kKey, {K::kSecond, K::kFirst, 4242, K::kSecond, K::kThird, 4243});
  eng::log::LogCapture log;
  this->Restart();
  EXPECT_EQ(this->Ids(), (std::vector<int>{K::kSecond, K::kFirst}));
  const std::string key = K::kKey;
  EXPECT_EQ(log.Messages(eng::log::Level::Error),
            (V{key + ": 2 saved " + K::kNoBuild + " dropped", key + ": 1 saved repeated ids dropped",
               key + ": 1 saved entries beyond the queue's places dropped"}));
}

}  // namespace
}  // namespace cwtest
