// The car under construction: which pieces show, the pop of fresh pieces, the lift steps and the
// piece deliveries fly to.
#include "views/car/CarViewsFixture.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/time/Time.hpp"

namespace cwtest {
namespace {

TEST_F(CarViewsTest, RestartShowsFinishedPartsAndRaisesTheLiftToTheGroupUnderWay) {
  StartManagers();
  EXPECT_EQ(Views().carView(), nullptr);  // nothing started: no car in the lift
  BuildUpTo(1002);
  StartAndDeliver(1003, 9);  // 9 / 20 = 0.45 of a group of 6: pieces 0, 1, 2

  Restart();
  cw::CarView* view = Views().carView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->carPartData(), &Part(1003));
  EXPECT_EQ(view->Trans->name(), "Zadazi1(Clone)");
  EXPECT_EQ(Shown(0), "11111111");
  EXPECT_EQ(Shown(1), "111");
  EXPECT_EQ(Shown(2), "111000");
  EXPECT_EQ(Shown(3), "000");
  // The car rides the lift; start-up asked for the lift step, which climbed to group 2 (Lift3).
  EXPECT_EQ(view->Trans->parent(), &cw::BattleMgr::Instance().animLift->GetNode());
  EXPECT_EQ(view->step(), 2);
  EXPECT_TRUE(cw::BattleMgr::Instance().animLift->IsTriggerSet("Lift3"));
  // Deliveries alone never move the lift, and a second request finds it where it is.
  bus->Forget();
  Part(1003).AddCurrency(EnumCurrencyType::Glass, 5);
  cw::Send::SendMsg(SendType::FreshLiftStep);
  EXPECT_EQ(bus->Count(SendType::FreshLift), 0u);
}

TEST_F(CarViewsTest, FreshPiecesPopInExceptOnTheLastPart) {
  StartManagers();
  BuildUpTo(1004);
  StartAndDeliver(1005, 4);  // group 4 has 4 pieces; 0.2 shows piece 0
  EXPECT_EQ(Shown(4), "1000");
  eng::Node* first = Views().carView()->Group(4)[0].Get();
  eng::Node* second = Views().carView()->Group(4)[1].Get();
  RunSeconds(1.0);
  ASSERT_EQ(first->localScale(), glm::vec3(2.0f));

  Part(1005).AddCurrency(EnumCurrencyType::Glass, 5);  // 0.45: piece 1 appears
  EXPECT_EQ(Shown(4), "1100");
  EXPECT_EQ(second->localScale(), glm::vec3(0.0f));
  float peak = 0.0f;
  double peakAt = 0.0;
  host_.RunSeconds(0.6, [&](std::int64_t) {
    if (second->localScale().x > peak) {
      peak = second->localScale().x;
      peakAt = eng::Time::time;
    }
  });
  EXPECT_NEAR(peak, 2.2f, 1e-4f);  // 1.1 x its own scale...
  EXPECT_NEAR(peakAt - 1.0, 0.35, 0.02);  // ...after 0.35 s, then back in 0.2 s
  EXPECT_EQ(second->localScale(), glm::vec3(2.0f));
  EXPECT_EQ(first->localScale(), glm::vec3(2.0f));  // already shown: left alone

  // The paint job (Index 7) shows its pieces at once.
  Part(1005).AddCurrency(EnumCurrencyType::Glass, 11);
  BuildRange(1006, 1007);
  StartAndDeliver(1008, 10);
  EXPECT_EQ(Shown(7), "1100");
  EXPECT_EQ(Views().carView()->Group(7)[1].Get()->localScale(), glm::vec3(2.0f));
}

TEST_F(CarViewsTest, DeliveriesFlyToThePieceAfterTheFirstHiddenOne) {
  StartManagers();
  BuildUpTo(1002);
  StartAndDeliver(1003, 9);  // group 2 (6 pieces): 0..2 shown, 3..5 hidden
  cw::Send::SendMsg(SendType::FreshLiftStep);
  cw::CarView& view = *Views().carView();
  ASSERT_EQ(view.step(), 2);
  const auto& group = view.Group(2);
  EXPECT_EQ(view.GetStepTF(), group[4].Get());
  // A full group keeps the last remembered piece: the one after it, clamped to the last.
  Part(1003).AddCurrency(EnumCurrencyType::Glass, 8);  // 17 / 20: only the last piece hidden
  EXPECT_EQ(view.GetStepTF(), group[5].Get());
  Part(1003).AddCurrency(EnumCurrencyType::Glass, 3);
  EXPECT_EQ(Shown(2), "111111");
  EXPECT_EQ(view.GetStepTF(), group[5].Get());
}

TEST_F(CarViewsTest, ModelsAlternateAndAViewServesEveryCarOfItsModel) {
  StartManagers();
  BuildUpTo(1008);
  cw::CarView* first = Views().carView();
  cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(1)});
  EXPECT_EQ(first->carPartData(), nullptr);
  EXPECT_FALSE(first->Trans->activeSelf());
  EXPECT_EQ(Views().carView(), first);  // still the last view until the next car starts

  StartAndDeliver(1001, 0);
  cw::CarView* second = Views().carView();
  EXPECT_EQ(second->Trans->name(), "Zadazi2(Clone)");
  // The next car starts bare: nothing of the finished car shows through.
  for (int g = 0; g < 8; ++g) EXPECT_EQ(Shown(g).find('1'), std::string::npos) << g;

  BuildUpTo(1008);
  cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(2)});
  StartAndDeliver(1001, 0);
  EXPECT_EQ(Views().carView(), first);  // level 3 builds model 1 again, on the same view
  EXPECT_EQ(Shown(0), "00000000");
}

}  // namespace
}  // namespace cwtest
