// Parking: places restored from the save, the flight of a finished car with its camera and lift
// messages, and what a full parking area does.
#include "views/car/CarViewsFixture.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

namespace cwtest {
namespace {

using V = std::vector<std::string>;

class ParkingTest : public CarViewsTest {
 protected:
  /// Finishes the current car and sends it off as the showcase button does.
  static void FinishAndLeave() {
    BuildUpTo(1008);
    cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(Cars().GetRealCarLevel())});
  }
  static eng::Node* CarOn(int place) { return Parking().viewList()[static_cast<std::size_t>(place)]->CarGO.Get(); }
};

TEST_F(ParkingTest, SavedCarsStandOnTheirPlacesAfterARestart) {
  StartManagers();
  ASSERT_EQ(Parking().viewList().size(), 2u);
  for (const auto& place : Parking().viewList()) {
    EXPECT_EQ(place->State, cw::ItemState::None);
    EXPECT_EQ(place->CarGO.Get(), nullptr);
  }

  cw::LocalSave::SetInt("PARK_POS_KEY_0", 3);
  cw::LocalSave::SetInt("PARK_POS_KEY_1", 4);
  Restart();
  const auto& places = Parking().viewList();
  ASSERT_NE(CarOn(0), nullptr);
  ASSERT_NE(CarOn(1), nullptr);
  EXPECT_EQ(CarOn(0)->name(), "ZadaziPark1(Clone)");  // level 3: model 1
  EXPECT_EQ(CarOn(1)->name(), "ZadaziPark2(Clone)");
  EXPECT_EQ(CarOn(0)->position(), places[0]->Trans.Get()->position());
  EXPECT_EQ(CarOn(1)->position(), places[1]->Trans.Get()->position());
  EXPECT_EQ(places[1]->State, cw::ItemState::Use);
  // A restored car shows its template's tires as they are: it did not fly in.
  EXPECT_TRUE(places[0]->tireList().empty());
  places[0]->ShowTire();
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_0", 0), 3);
}

TEST_F(ParkingTest, TheFlightRisesJumpsAndLandsOnTheFirstFreePlace) {
  StartManagers();
  BuildUpTo(1008);
  eng::Node* building = Views().carView()->Trans;
  const glm::vec3 liftPos = building->position();
  eng::Node* camera = cw::CameraMgr::Instance().cameraTR.Get();
  const glm::vec3 home = camera->position();
  const glm::vec3 place0 = Parking().viewList()[0]->Trans.Get()->position();

  bus->Forget();
  cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(1)});
  EXPECT_EQ(bus->TakeWithout({SendType::CarDataCountChange, SendType::BuildCarTargetChange, SendType::AirpartDataCountChange}),
            (V{"TryMoveCarToPark(1)", "MoveCarToParking(1,1)", "FreshLift(1)"}));
  eng::Node* copy = Views().MoveCarGO.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "ZadaziPark1(Clone)");
  EXPECT_EQ(copy->position(), liftPos);
  EXPECT_EQ(copy->rotation(), building->rotation());
  EXPECT_FALSE(building->activeSelf());  // the car in the lift is gone, its copy takes off
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_0", 0), 1);
  const auto& place = *Parking().viewList()[0];
  ASSERT_EQ(place.tireList().size(), 2u);  // inactive tires count too
  EXPECT_TRUE(place.tireList()[0]->IsTriggerSet("Show"));
  for (const auto& fire : Views().fireList()) EXPECT_TRUE(fire.Get()->activeSelf());

  // The camera follows 2 s after take-off and comes home 4 s after it.
  std::vector<std::pair<std::string, double>> timeline;
  struct Probe {
    std::vector<std::pair<std::string, double>>* out;
    void Follow(cw::Payload) { out->emplace_back("follow", eng::Time::time); }
    void Back(cw::Payload) { out->emplace_back("back", eng::Time::time); }
  } probe{&timeline};
  cw::Send::RegisterMsg(SendType::FollowCarCamera, cw::BroadcastCallBack::Of<&Probe::Follow>(&probe));
  cw::Send::RegisterMsg(SendType::MoveBackCamera, cw::BroadcastCallBack::Of<&Probe::Back>(&probe));
  const double start = eng::Time::time;
  float highest = 0.0f;
  host_.RunSeconds(2.5, [&](std::int64_t) { highest = std::max(highest, copy->position().y); });
  EXPECT_NEAR(highest, cw::CarViewMgr::offsetY, 1e-3f);
  // Following: the camera frames the flying car as it framed the lift from home.
  const glm::vec3 spawn = cw::BattleMgr::Instance().EnvToWorld(cw::CarViewMgr::CarSpawnPos);
  const glm::vec3 followed(place0.x + home.x - spawn.x, home.y, place0.z + home.z - spawn.z);
  host_.RunSeconds(0.5);  // 3 s: the 0.75 s follow is over
  ASSERT_EQ(timeline.size(), 1u);
  EXPECT_EQ(timeline[0].first, "follow");
  EXPECT_NEAR(timeline[0].second - start, 2.0, 0.02);
  EXPECT_LT(glm::distance(camera->position(), followed), 1e-3f);
  EXPECT_EQ(copy->Find("Shadow"), nullptr) << "the shadow is detached while flying";
  host_.RunSeconds(1.05);  // 4.05 s: landed
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(timeline[1].first, "back");
  EXPECT_NEAR(timeline[1].second - start, 4.0, 0.02);
  EXPECT_EQ(copy->position(), place0);
  EXPECT_NE(copy->Find("Shadow"), nullptr) << "the shadow is back under the parked car";
  for (const auto& fire : Views().fireList()) EXPECT_FALSE(fire.Get()->activeSelf());
  host_.RunSeconds(1.3);  // the 1.25 s return
  EXPECT_LT(glm::distance(camera->position(), home), 1e-3f);
  cw::Send::UnregisterMsg(SendType::FollowCarCamera, cw::BroadcastCallBack::Of<&Probe::Follow>(&probe));
  cw::Send::UnregisterMsg(SendType::MoveBackCamera, cw::BroadcastCallBack::Of<&Probe::Back>(&probe));
}

TEST_F(ParkingTest, AFullParkingReplacesACarAndTheSaveSaysWhatStands) {
  StartManagers();
  FinishAndLeave();  // level 1 -> place 0
  RunSeconds(4.5);
  FinishAndLeave();  // level 2 -> place 1
  RunSeconds(4.5);
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_0", 0), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_1", 0), 2);
  eng::Node* first = CarOn(0);
  eng::Node* second = CarOn(1);

  {
    eng::log::LogCapture log;
    FinishAndLeave();  // level 3: both places taken, one drawn at random
    EXPECT_FALSE(log.Contains("ZadaziPark1(Clone) Tire ERROR"));
  }
  RunSeconds(4.5);
  const int replaced = CarOn(0) != first ? 0 : 1;
  const int kept = 1 - replaced;
  EXPECT_EQ(CarOn(replaced), Views().MoveCarGO.Get());
  EXPECT_EQ(CarOn(kept), kept == 0 ? first : second);
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_" + std::to_string(replaced), 0), 3);
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_" + std::to_string(kept), 0), kept + 1);
  // The car that stood there went back to the pool, hidden.
  EXPECT_FALSE((replaced == 0 ? first : second)->activeSelf());

  // Model 2's fixture copy has no "Part2": the error names the car and the place is taken anyway.
  eng::log::LogCapture log;
  FinishAndLeave();
  EXPECT_TRUE(log.Contains("ZadaziPark2(Clone) Tire ERROR"));
  EXPECT_EQ(Views().MoveCarGO.Get()->name(), "ZadaziPark2(Clone)");
}

}  // namespace
}  // namespace cwtest
