/*
 * Supplies what the offered characters share: access to their reward's timer, log lines, the offer
 * mark and the tap that leads to the ads window. The constructor fetches the timer and hooks the
 * tap; without a timer RewardIs answers false, so a tap is ignored.
 */
#include "workers/RewardCharacterView.hpp"

#include <algorithm>
#include <cstdio>

#include "core/GamePorts.hpp"
#include "platform/log/Log.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "rewards/ADRewardMgr.hpp"

namespace cw {

RewardCharacterView::RewardCharacterView(eng::Node* node, const glm::vec3& pos, int index, ADRewardType type, const char* who,
                                         std::string_view markPath, bool playMarkEffects)
    : WorkerAgent(node, pos, index, markPath, playMarkEffects), rewardType_(type), who_(who) {
  rewardInfo = ADRewardMgr::Instance().GetInfo(type);
  body_.SetTap([this] { OnClickEvent(); });
}

bool RewardCharacterView::RewardIs(ADRewardState s) const { return rewardInfo && rewardInfo->state == s; }

void RewardCharacterView::Log(std::string_view what) const {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%s %.*s", who_, static_cast<int>(what.size()), what.data());
  // snprintf returns the length the full text needs, or a negative number on failure. Clamping to
  // 0..95 keeps the view inside the buffer: a 120-character text is logged as its first 95.
  eng::log::Info(std::string_view(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
}

void RewardCharacterView::Hire() {
  Log("hired");
  body_.ShowMark(false);
}

void RewardCharacterView::LeaveOnArrival() {
  Log("left the site");
  ClearData();
}

void RewardCharacterView::OnClickEvent() {
  if (!RewardIs(ADRewardState::Show) || State() != WorkerState::Idle) return;
  // The ads window opens on the offer when nothing else is in the way.
  if (IOffers* offers = Ports().offers) offers->OfferFromScene(rewardType_);
}

}  // namespace cw
