// The casual player opens the game for a minute or a few, does what there is to do, and puts the
// phone away for five to thirty minutes; nights away too. It takes the rewards on offer (offline
// earnings doubled) but does not pay advertisements to finish builds. Its timing is seeded, so a
// run repeats.
#include <random>

#include "sim/SimPlayer.hpp"

namespace cw {
namespace {

class CasualPlayer final : public SimPlayer {
 public:
  explicit CasualPlayer(std::uint64_t seed) : rng_(seed) {}
  std::string_view Name() const override { return "casual"; }

  void Update(double now, PlayerOps& ops) override {
    if (sessionEnd_ < 0.0) sessionEnd_ = now + Uniform(kSessionMin, kSessionMax);
    if (reaction_.Due(now, ops.Decisions())) {
      TakeDecisions(ops);
      TakeOfferedRewards(ops, true);
    }
  }

  double LeaveFor(double now) override {
    if (const double night = nights_.LeaveFor(now); night > 0.0) {
      sessionEnd_ = -1.0;
      return night;
    }
    if (sessionEnd_ < 0.0 || now < sessionEnd_) return 0.0;
    sessionEnd_ = -1.0;
    // Whole seconds keep the run's time axis exact.
    return static_cast<double>(static_cast<long long>(Uniform(kAwayMin, kAwayMax)));
  }

 private:
  static constexpr double kReactionSeconds = 2.0;
  static constexpr double kSessionMin = 60.0, kSessionMax = 240.0;
  static constexpr double kAwayMin = 5.0 * 60.0, kAwayMax = 30.0 * 60.0;

  // std::uniform_real_distribution is not the same on every standard library; this is.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

  std::mt19937_64 rng_;
  Reaction reaction_{kReactionSeconds};
  Nights nights_;
  double sessionEnd_ = -1.0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeCasualPlayer(std::uint64_t seed) { return std::make_unique<CasualPlayer>(seed); }

}  // namespace cw
