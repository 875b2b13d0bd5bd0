/*
 * Checks that a reason text is built from parts of mixed string kinds, joins and streams as
 * ordinary text, and is cut at a fixed capacity.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "player/Reason.hpp"

namespace cw::player {
namespace {

TEST(Reason, JoinsItsPartsAndCutsALongTextAtItsCapacity) {
  EXPECT_EQ(Reason::Of(std::string_view("Manager"), " is not offered"), "Manager is not offered");
  EXPECT_EQ(std::string("tap: ") + Reason("hidden"), "tap: hidden");
  std::ostringstream out;
  out << Reason(std::string("covered by Modal/Cover"));
  EXPECT_EQ(out.str(), "covered by Modal/Cover");

  // Runs 40 characters past the capacity, so the cut falls inside it and nothing of "tail" is
  // kept.
  const std::string longText(Reason::kCapacity + 40, 'x');
  const Reason cut = Reason::Of(longText, "tail");
  EXPECT_EQ(cut.view().size(), Reason::kCapacity);
  EXPECT_EQ(cut.view(), std::string_view(longText).substr(0, Reason::kCapacity));
  EXPECT_TRUE(Reason().empty());
}

}  // namespace
}  // namespace cw::player
