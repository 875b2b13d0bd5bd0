#pragma once
// Counts material at the two ends of the production chain: units that left the resource points
// (a stock only falls when a worker takes a unit) and units counted into builds. Both are read
// from the bus, change by change, so a refill or a reward in the same frame as a unit taken
// cannot hide it. What lies between is in workers' hands or inside
// a device. Rewards that finish a build at once are counted apart: their units were never carried,
// and the units then on their way to that build are dropped by the game.
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Send.hpp"
#include "economy/WorkerTaskType.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {

class FacilityData;
class WorkerAgent;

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
  /// Units a device under construction counted into its own build when a worker's input for
  /// processing landed there: the game's rule counts that input as delivered, so these units are
  /// counted twice by design (once into the device's build, once more where the product goes).
  /// Decided when the input lands, so a build started while it was in the air counts it too.
  std::int64_t DeviceInputCredits() const { return deviceCredits_; }
  /// Units of tasks dropped because a reward finished their build (at most what they held).
  std::int64_t Dropped() const { return dropped_; }
  /// Units the crew may hold at most: the sum of the open tasks' sizes.
  static std::int64_t UnitsInOpenTasks();

 private:
  // Facility and car-part ids overlap, so every key names the kind of build too.
  using BuildKey = std::tuple<int, int, int>;
  static BuildKey Key(WorkerTaskType kind, int id, EnumCurrencyType material) {
    return {static_cast<int>(kind), id, static_cast<int>(material)};
  }
  void OnFacilityCount(Payload p);
  void OnPartCount(Payload p);
  void OnCount(WorkerTaskType kind, Payload p);
  void OnStock(Payload p);
  void OnRewardComplete(Payload p);

  // A worker's task as the last frame left it.
  struct OpenTask {
    int type = 0, buildIndex = 0, units = 0;
    const FacilityData* target = nullptr;  // chain facility it heads for with input, if any
    int material = 0, held = 0;            // what it holds on the way there
  };
  std::int64_t taken_ = 0, delivered_ = 0, granted_ = 0, deviceCredits_ = 0, dropped_ = 0;
  int lastMetal_ = -1, lastGlass_ = -1;
  std::map<BuildKey, int> counts_;                      // record -> delivered count
  std::map<BuildKey, std::int64_t> risesThisFrame_;     // build (material None) -> units this frame
  std::vector<char> handingOver_ = std::vector<char>(65, 0);
  std::vector<OpenTask> tasks_ = std::vector<OpenTask>(65);
  // Input in the air to a chain facility, per worker, until it lands.
  std::vector<OpenTask> handOvers_ = std::vector<OpenTask>(65);
};

}  // namespace cw
