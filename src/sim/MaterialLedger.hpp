#pragma once
// Counts material at the two ends of the production chain: units that left the resource points
// (the stock only falls when a worker takes a unit) and units counted into builds (a delivered
// count only rises by a delivery). What lies between is in workers' hands or inside a device.
#include <cstdint>
#include <vector>

namespace cw {

class MaterialLedger {
 public:
  /// After every frame.
  void Update();
  std::int64_t Taken() const { return taken_; }
  std::int64_t Delivered() const { return delivered_; }
  /// Units a device under construction may have counted into its own build when a worker handed
  /// them in for processing: the game's rule counts that input as delivered, so these units are
  /// counted twice by design (once into the device's build, once more where the product goes).
  std::int64_t DeviceInputCredits() const { return deviceCredits_; }
  /// Units the crew may hold at most: the sum of the open tasks' sizes.
  static std::int64_t UnitsInOpenTasks();

 private:
  std::int64_t taken_ = 0, delivered_ = 0, deviceCredits_ = 0;
  std::vector<char> handingOver_ = std::vector<char>(64, 0);
  int lastMetal_ = -1, lastGlass_ = -1;
  std::vector<int> lastDelivered_ = std::vector<int>(128, 0);
  bool primed_ = false;
};

}  // namespace cw
