// The empty lots tell a player where a facility may be built now: a lot ready to build shows its
// stakes and plus, a locked one its padlock, and a facility under way has no lot at all.
#include <gtest/gtest.h>

#include "ShippedGame.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "player/PlayerOps.hpp"
#include "player/DebugOps.hpp"
#include "views/common/SiteScene.hpp"

namespace cw {
namespace {

using SiteLotsTest = ShippedGame;

enum class Lot { Gone, Locked, Ready };

Lot LotOf(int buildIndex) {
  const FacilityData* f = FacilityMgr::Instance().GetFacilityDataByID(buildIndex);
  eng::Node* lots = SiteScene::Instance().Root()->Find(SiteScene::kLotsPath);
  eng::Node* lot = lots ? lots->Find(f->GetIconName()) : nullptr;
  if (!lot || !lot->activeSelf()) return Lot::Gone;
  const bool locked = lot->Find(SiteScene::kLotLockedPath)->activeSelf();
  const bool ready = lot->Find(SiteScene::kLotReadyPath)->activeSelf();
  EXPECT_NE(locked, ready) << buildIndex << ": exactly one mark shows";
  return ready ? Lot::Ready : Lot::Locked;
}

TEST_F(SiteLotsTest, OnlyTheLotsThatMayBeBuiltNowLookReady) {
  // A new game: the metal cutter may be built, the glass press waits for it.
  EXPECT_EQ(LotOf(1002), Lot::Ready);
  EXPECT_EQ(LotOf(1003), Lot::Locked);
  EXPECT_EQ(LotOf(1009), Lot::Locked);
  ASSERT_TRUE(player::StartFacility(1002).ok());
  Frames(2);
  EXPECT_EQ(LotOf(1002), Lot::Gone) << "under way: the facility stands there";
  debug::RewardFacility();
  Frames(200);  // the construction timer
  ASSERT_EQ(FacilityMgr::Instance().GetFacilityDataByID(1002)->Level(), 1);
  EXPECT_EQ(LotOf(1003), Lot::Ready) << "the cutter's level opens the press";
  EXPECT_EQ(LotOf(1009), Lot::Locked);
}

}  // namespace
}  // namespace cw
