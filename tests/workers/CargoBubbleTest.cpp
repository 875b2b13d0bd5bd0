// The bubble over a worker's head tells what its hands hold: checked every frame of a whole
// errand through a processing device, on the running site with the shipped characters.
#include <string>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

using cw::EnumCurrencyType;

TEST_F(SiteTest, TheCargoBubbleShowsWhatTheHandsHoldThroughAWholeErrand) {
  // The cutter is built, so the chassis's metal pieces are fetched raw and cut on the way.
  cw::LocalSave::SetInt("FACILITY_LEVEL_1002", 1);
  cw::LocalSave::SetInt("FACILITY_STATE_1002", 3);
  Start();
  ASSERT_TRUE(cw::CarMgr::Instance().GetCarParttDataByID(1001)->StartBuild(true));
  cw::WorkerAgent& worker = *Workers().Workers().front();
  const cw::WorkerBody& body = worker.Body();
  eng::Node* bubble = body.Node()->Find(cw::WorkerBody::kCargoPath);
  const eng::Image* icon = body.Node()->Find(cw::WorkerBody::kCargoIconPath)->GetComponent<eng::Image>();
  ASSERT_TRUE(bubble && icon);

  // What the bubble says, one entry per change: "" while it is hidden.
  std::vector<std::string> said{""};
  int mismatches = 0;
  const auto partCount = [] {
    return cw::CarMgr::Instance().GetCarParttDataByID(1001)->BuildDataDic().Find(EnumCurrencyType::MetalPiece)->BuildCount();
  };
  const int delivered = partCount();
  ASSERT_TRUE(RunUntil(
      [&] {
        const EnumCurrencyType held = body.PackagesShown();
        const bool visible = bubble->activeInHierarchy();
        const std::string now = visible && icon->sprite() ? icon->sprite()->name : "";
        // Shown exactly while units are in the hands, with their material's icon.
        if (visible != (held != EnumCurrencyType::None) || (visible && now != cw::EnumName(held))) ++mismatches;
        if (now != said.back()) said.push_back(now);
        return partCount() > delivered && !bubble->activeInHierarchy();
      },
      90));
  EXPECT_EQ(mismatches, 0);
  // Raw metal on pick-up, gone into the cutter, the cut pieces, gone into the car.
  EXPECT_EQ(said, (std::vector<std::string>{"", "Metal", "", "MetalPiece", ""}));
}

}  // namespace
}  // namespace cwtest
