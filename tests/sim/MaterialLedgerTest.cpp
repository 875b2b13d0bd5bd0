// The material ledger and its two rules on a small site without workers: a delivery nobody
// carried, a unit taken that nobody holds, rewarded completions counted apart, and facility and
// car-part ids that overlap (1001 is both here).
#include <gtest/gtest.h>

#include "economy/EconomyFixture.hpp"
#include "sim/FrameChecks.hpp"
#include "sim/MaterialLedger.hpp"

namespace {

using cw::EnumCurrencyType;

class MaterialLedgerTest : public cwtest::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    cwtest::StartManagers();
    ledger.emplace();
  }
  std::optional<cw::Violation> Check() {
    ledger->Update();
    return cw::FrameChecks::CheckMaterial(*ledger);
  }
  std::optional<cw::MaterialLedger> ledger;
};

TEST_F(MaterialLedgerTest, ADeliveryNobodyCarriedIsCaught) {
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  auto task = Fac(1002).GetTask(2);
  Fac(1002).AddCurrency(task.CurrencyType, task.BuildCount);
  auto v = Check();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->rule, "conservation.delivered") << v->state;
}

TEST_F(MaterialLedgerTest, AUnitTakenThatNobodyHoldsIsCaught) {
  auto* metal = Facilities().MetalFacility();
  metal->SetResCount(metal->ResCount() - 1);
  auto v = Check();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->rule, "conservation.lost") << v->state;
}

TEST_F(MaterialLedgerTest, TakenThenDeliveredBalancesWhateverTheIdsAndTheOrder) {
  // The research units, finished by a reward, open the glass point's upgrade: facility 1001 and
  // car part 1001 then collect glass side by side.
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  Fac(1002).RewardComplete();
  ASSERT_TRUE(Fac(1001).StartBuild(true));
  ASSERT_TRUE(Part(1001).StartBuild(true));
  // Units leave the points; a refill in the same frame must not hide them.
  auto* metal = Facilities().MetalFacility();
  auto* glass = Facilities().GlassFacility();
  metal->SetResCount(metal->ResCount() - 1);
  glass->SetResCount(glass->ResCount() - 4);
  glass->ResetCount();
  Fac(1001).AddCurrency(EnumCurrencyType::Glass, 2);
  Part(1001).AddCurrency(EnumCurrencyType::Glass, 2);
  Part(1001).AddCurrency(EnumCurrencyType::Metal, 1);
  EXPECT_FALSE(Check());
  EXPECT_EQ(ledger->Taken(), 5);
  EXPECT_EQ(ledger->Delivered(), 5);
}

TEST_F(MaterialLedgerTest, ARewardedCompletionIsNoDelivery) {
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  Fac(1002).RewardComplete();
  ASSERT_TRUE(Part(1001).StartBuild(true));
  Cars().CompleteCurCarPart();
  EXPECT_FALSE(Check());
  EXPECT_EQ(ledger->Delivered(), 0);
}

}  // namespace
