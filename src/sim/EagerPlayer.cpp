// The eager player keeps the game open all day and takes every decision a second after it shows:
// every build, the showcase button, every offered reward (offline earnings doubled), and the
// advertisement that finishes a build at once whenever it is offered.
#include "sim/SimPlayer.hpp"

namespace cw {
namespace {

class EagerPlayer final : public SimPlayer {
 public:
  std::string_view Name() const override { return "eager"; }
  void Update(double now, PlayerOps& ops) override {
    if (reaction_.Due(now, ops.Decisions())) {
      TakeDecisions(ops);
      TakeOfferedRewards(ops, true);
    }
    // Instant completion is on offer during every build; look once a reaction time.
    if (now >= nextCompleteLook_) {
      nextCompleteLook_ = now + kReactionSeconds;
      instantCompletion_.Update(now, ops);
    }
  }
  double LeaveFor(double now) override { return nights_.LeaveFor(now); }

 private:
  static constexpr double kReactionSeconds = 1.0;
  Reaction reaction_{kReactionSeconds};
  Nights nights_;
  double nextCompleteLook_ = 0.0;
  InstantCompletion instantCompletion_;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeEagerPlayer() { return std::make_unique<EagerPlayer>(); }

}  // namespace cw
