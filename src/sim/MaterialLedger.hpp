#pragma once
// Counts material at the two ends of the production chain: units that left the resource points
// (the stock only falls when a worker takes a unit) and units counted into builds (every change
// of a delivered count is announced on the bus). What lies between is in workers' hands or inside
// a device. Rewards that finish a build at once are counted apart: their units were never carried,
// and the units then on their way to that build are dropped by the game.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/Send.hpp"

namespace cw {

class WorkerView;

class MaterialLedger {
 public:
  /// Starts counting from the game as it stands (after start-up); registers on the bus.
  MaterialLedger();
  ~MaterialLedger();
  MaterialLedger(const MaterialLedger&) = delete;
  MaterialLedger& operator=(const MaterialLedger&) = delete;

  /// After every frame.
  void Update();
  std::int64_t Taken() const { return taken_; }
  /// Units counted into builds by deliveries (reward completions excluded).
  std::int64_t Delivered() const { return delivered_ - granted_; }
  /// Units a device under construction may have counted into its own build when a worker handed
  /// them in for processing: the game's rule counts that input as delivered, so these units are
  /// counted twice by design (once into the device's build, once more where the product goes).
  std::int64_t DeviceInputCredits() const { return deviceCredits_; }
  /// Units of tasks dropped because a reward finished their build (at most what they held).
  std::int64_t Dropped() const { return dropped_; }
  /// Units the crew may hold at most: the sum of the open tasks' sizes.
  static std::int64_t UnitsInOpenTasks();

 private:
  void OnCount(Payload p);
  void OnRewardComplete(Payload p);

  struct OpenTask {
    int type = 0, buildIndex = 0, units = 0;
  };
  std::int64_t taken_ = 0, delivered_ = 0, granted_ = 0, deviceCredits_ = 0, dropped_ = 0;
  int lastMetal_ = -1, lastGlass_ = -1;
  std::map<std::pair<int, int>, int> counts_;  // (build id, material) -> delivered count
  std::map<int, std::int64_t> risesThisFrame_;  // build id -> units counted in this frame
  std::vector<char> handingOver_ = std::vector<char>(65, 0);
  std::vector<OpenTask> tasks_ = std::vector<OpenTask>(65);
};

}  // namespace cw
