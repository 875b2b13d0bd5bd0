#pragma once
// The manager of the Manager reward: walks in from the reward spawn point with a light when the
// reward is offered; a tap opens the ads window. Once hired it plays its hire animation and then
// strolls about the site every few seconds, talking, while every worker walks twice as fast; when
// the reward ends it walks off. Template "manager" in pool group "Worker" (a character with the
// child "Effect" and a collider for taps). It never takes tasks.
#include <cstdint>

#include "workers/RewardCharacterView.hpp"

namespace cw {

class ManagerRewardView : public RewardCharacterView {
 public:
  static constexpr const char* kTemplate = "manager";
  static constexpr const char* kEffectPath = "Effect";
  /// Where the manager waits while offered.
  static constexpr glm::vec3 showPos{-13.6f, 0.0f, -2.5f};
  /// Standing time between strolls while the reward runs, seconds.
  static constexpr float randomTime = 3.0f;
  /// Turning to face the camera after a walk, seconds.
  static constexpr float kTurnSeconds = 0.25f;

  /// `pos`: where it enters and leaves (the reward spawn point).
  ManagerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index);

  /// At the spawn point with the light when offered, then walks to its show position.
  void SetData(bool isOnlyBuildCar) override;
  /// Hired: light off, "Hire", stands still.
  void Hire() override;
  /// The reward is over (Ready): walks to the spawn point and is cleared there.
  void Recycle() override;

  float curTime = 0.0f;  // seconds standing while the reward runs

 protected:
  void UpdateIdle() override;
  /// Standing, it talks to the crew while the reward runs.
  WorkerAnimState AnimFor(WorkerState s) const override;

 private:
  void RandomPos();
  /// What the manager does at the end of a walk: turn and stand there, or leave the site.
  enum class Arrival : std::uint8_t { Stand, Leave };
  /// Walks to `pos`; on arrival turns to face the camera and stands (talking while the reward
  /// runs) or leaves.
  void WalkAndTurn(const glm::vec3& pos, WorkerState next, Arrival arrival = Arrival::Stand);
};

}  // namespace cw
