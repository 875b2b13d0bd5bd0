#pragma once
// What the two reward characters (the extra worker and the manager) have in common: each is a
// worker agent that one timed reward brings in. While the reward is offered it waits with its
// mark (a bubble, a light) and a tap on it opens the ads window on that offer; once the
// advertisement is watched it is hired and the mark goes; when the reward is over it walks back
// to the reward spawn point and is cleared there. What each does in between is its own.
#include <string_view>

#include "core/ADRewardType.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {

class ADRewardInfo;

class RewardCharacterView : public WorkerAgent {
 public:
  /// The reward's advertisement was watched: the mark goes.
  virtual void Hire();
  /// The reward that brings it in.
  ADRewardType RewardType() const { return rewardType_; }

  ADRewardInfo* rewardInfo = nullptr;  // its reward's timer (null: the timers have none)

 protected:
  /// `node`: the character from the pool (null: bodiless). `who`: its name in the log, a
  /// string literal. `markPath`, `playMarkEffects`: its offer mark (WorkerBody).
  RewardCharacterView(eng::Node* node, const glm::vec3& pos, int index, ADRewardType type, const char* who, std::string_view markPath,
                      bool playMarkEffects);

  /// Whether its reward's timer is in state `s`.
  bool RewardIs(ADRewardState s) const;
  /// Writes "<who> <what>" to the log, formatted in place: nothing is allocated.
  void Log(std::string_view what) const;
  /// The action that ends the walk off: "<who> left the site", then cleared.
  void LeaveOnArrival();

 private:
  /// A tap while it waits idle on its offer opens the ads window on it.
  void OnClickEvent();

  ADRewardType rewardType_;
  const char* who_;
};

}  // namespace cw
