// The end of a car, on the shipped templates: the last delivery, the showcase (also after a kill
// and restart), its button, the flight and the next car; and the camera's screen classes.
#include "views/car/CarViewsFixture.hpp"

#include <algorithm>

#include "game/Ports.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cwtest {
namespace {

using V = std::vector<std::string>;

class ShowcaseTest : public CarViewsTest {
 protected:
  void SetUp() override {
    CarViewsTest::SetUp();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    cw::InstallGamePorts();
  }
  static cw::GameOverWindow* Showcase() { return cw::GameOverWindow::OpenInstance(); }
  static std::size_t CompleteEvents() {
    const auto names = Analytics();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), "CompleteZadazi:1"));
  }
  static std::vector<std::string> Analytics() {
    std::vector<std::string> names;
    for (const cw::AnalyticsEvent& e : cw::SDKBundle::RecentEvents()) names.push_back(e.name);
    return names;
  }
  /// The messages of the end of a car, in delivery order.
  std::vector<std::string> EndOfCarMessages() {
    return bus->TakeWithout({SendType::CarDataCountChange, SendType::AirpartDataCountChange, SendType::ScheduleChange,
                             SendType::BuildCarTargetChange, SendType::TrySaveData});
  }
};

// Records, while AirPartComplete is handled after the car manager, what the player sees then.
struct CompletionProbe {
  bool open = false;
  std::size_t events = 0;
  void On(cw::Payload) {
    open = cw::GameOverWindow::OpenInstance() != nullptr;
    for (const cw::AnalyticsEvent& e : cw::SDKBundle::RecentEvents()) events += e.name == "CompleteZadazi:1";
  }
};

TEST_F(ShowcaseTest, EndOfCarInTheOrderOfTheGameAcrossAKillAndRestart) {
  StartManagers();
  cw::BattleMgr::Instance().StartBattle();
  BuildUpTo(1007);
  StartAndDeliver(1008, 19);
  CompletionProbe probe;
  cw::Send::RegisterMsg(SendType::AirPartComplete, cw::BroadcastCallBack::Of<&CompletionProbe::On>(&probe));
  bus->Forget();

  // 1-2. The last unit: the part completes, the car manager counts the car and opens the showcase.
  Part(1008).AddCurrency(EnumCurrencyType::Glass, 1);
  EXPECT_EQ(EndOfCarMessages(), V{"AirPartComplete"});
  EXPECT_TRUE(probe.open);
  EXPECT_EQ(probe.events, 1u);
  ASSERT_NE(Showcase(), nullptr);
  EXPECT_EQ(Showcase()->carLevel(), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("CAR_COMPLETE_REPORTED", 0), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("CAR_PART_STATE_1008", 0), 3);
  EXPECT_EQ(cw::BattleMgr::Instance().imgFill()->fillAmount(), 1.0f);
  cw::Send::UnregisterMsg(SendType::AirPartComplete, cw::BroadcastCallBack::Of<&CompletionProbe::On>(&probe));

  // 3. The turntable: 10 degrees a second, nothing else happens.
  RunSeconds(3.0);
  EXPECT_NEAR(Showcase()->modelTR()->localEulerAngles().y, 30.0f, 0.5f);
  EXPECT_EQ(EndOfCarMessages(), V{});

  // Killed here: the next start shows the car again when play begins, without counting it again.
  Restart();
  cw::InstallGamePorts();
  EXPECT_EQ(Showcase(), nullptr) << "not during loading";
  cw::BattleMgr::Instance().StartBattle();
  ASSERT_NE(Showcase(), nullptr);
  EXPECT_EQ(CompleteEvents(), 0u);
  eng::Node* model = Showcase()->modelTR();
  ASSERT_EQ(model->childCount(), 2u);
  EXPECT_TRUE(model->GetChild(0)->activeSelf());
  EXPECT_FALSE(model->GetChild(1)->activeSelf());
  EXPECT_EQ(model->localEulerAngles(), glm::vec3(0.0f));
  EXPECT_FALSE(cw::BattleMgr::Instance().fillGO()->activeSelf()) << "a full bar is not shown at start-up";

  // 4. The button: the car leaves once, the level rises, every part is Lock again.
  eng::Button* button = Showcase()->btnClose();
  ASSERT_NE(button, nullptr);
  bus->Forget();
  button->Click();
  button->Click();
  EXPECT_EQ(EndOfCarMessages(), (V{"TryMoveCarToPark(1)", "MoveCarToParking(1,1)", "FreshLift(1)"}));
  EXPECT_EQ(Showcase(), nullptr);
  EXPECT_EQ(cw::LocalSave::GetInt("CAR_LEVEL_KEY", 0), 2);
  EXPECT_EQ(cw::LocalSave::GetInt("PARK_POS_KEY_0", 0), 1);
  for (cw::CarPartData* p : Cars().CarPartDataList()) EXPECT_EQ(p->State(), BuildingState::Lock) << p->CarIndex();
  // A scripted press while the car flies finds no showcase.
  EXPECT_EQ(cw::GameOverWindow::OpenInstance(), nullptr);

  // The flight: camera out at 2 s, back at 4 s, then the bar shows the new car's progress.
  RunSeconds(4.1);
  EXPECT_EQ(EndOfCarMessages(), (V{"FollowCarCamera", "MoveBackCamera"}));
  EXPECT_EQ(cw::BattleMgr::Instance().imgFill()->fillAmount(), 0.0f);
  EXPECT_TRUE(cw::BattleMgr::Instance().fillGO()->activeSelf());

  // 5. The next car appears when its first part starts: the other model.
  StartAndDeliver(1001, 0);
  EXPECT_EQ(Views().carView()->Trans->name(), "Zadazi2(Clone)");
  EXPECT_TRUE(Views().carView()->Trans->activeSelf());
  EXPECT_EQ(CompleteEvents(), 0u);
}

TEST_F(ShowcaseTest, ARepairedLastDeliveryShowsTheCarOnceWhenPlayBegins) {
  StartManagers();
  BuildUpTo(1007);
  StartAndDeliver(1008, 20);
  // The app died between the last delivery's write and the completion's: saved Building, all in.
  cw::LocalSave::SetInt("CAR_PART_STATE_1008", 1);
  cw::LocalSave::SetInt("CAR_COMPLETE_REPORTED", 0);
  Restart();
  cw::InstallGamePorts();
  EXPECT_EQ(Part(1008).State(), BuildingState::BuildOver);
  EXPECT_EQ(Showcase(), nullptr);
  cw::BattleMgr::Instance().StartBattle();
  EXPECT_NE(Showcase(), nullptr);
  EXPECT_EQ(CompleteEvents(), 1u);
}

TEST(CameraClasses, ScreenShapesPickTheirZoom) {
  struct Case {
    int width, height;
    float authored;
    cw::Device device;
    float size;
  };
  const Case cases[] = {
      {1080, 1920, 13.0f, cw::Device::Phone, 13.0f},
      {1125, 2436, 13.0f, cw::Device::PhoneX, 15.5f},
      {1536, 2048, 13.0f, cw::Device::Ipad, 13.0f},
      {1000, 2000, 13.0f, cw::Device::PhoneX, 15.5f},  // exactly 0.5
      {1400, 2000, 13.0f, cw::Device::Phone, 13.0f},   // exactly 0.7 is not above it
      {1920, 1080, 13.0f, cw::Device::Ipad, 13.0f},    // a desktop window: the nearest class
      {1125, 2436, 19.5f, cw::Device::PhoneX, 23.25f}, // a site built larger keeps the ratio
  };
  for (const Case& c : cases) {
    const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
    EXPECT_EQ(cw::CameraMgr::DeviceOf(aspect), c.device) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(cw::CameraMgr::OrthoSizeFor(c.device, c.authored), c.size) << c.width << "x" << c.height;
  }
}

TEST(CameraClasses, SidewaysTheSiteFillsTheHeightAndItsLabelsKeepTheirUprightSize) {
  struct Case {
    int width, height;
    float size;           // half height for a site authored at 21.6
    float magnification;  // of its labels
  };
  const Case cases[] = {
      {390, 844, 25.754f, 1.0f},       // upright: the class's zoom, labels as authored
      {844, 390, 17.280f, 1.4520f},    // a phone turned: framed by height
      {1280, 720, 17.280f, 1.4222f},   // 16:9
      {1024, 768, 17.3215f, 1.0692f},  // 4:3: just wide enough for the side columns (a tablet upright is framed larger)
      {1100, 1000, 20.9958f, 1.0692f}, // near square: zoomed out toward the tablet's size
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(cw::CameraMgr::FramingFor(c.width, c.height, 21.6f), c.size, 1e-3f) << c.width << "x" << c.height;
    EXPECT_NEAR(cw::CameraMgr::OverlayMagnificationFor(c.width, c.height), c.magnification, 1e-3f) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace cwtest
