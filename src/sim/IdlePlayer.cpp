// The idle player keeps the game open and starts builds, a little slower than the eager one, but
// never watches an advertisement: offline earnings are collected plain.
#include "sim/SimPlayer.hpp"

namespace cw {
namespace {

class IdlePlayer final : public SimPlayer {
 public:
  std::string_view Name() const override { return "idle"; }
  void Update(double now, PlayerOps& ops) override {
    if (reaction_.Due(now, ops.Decisions())) {
      TakeDecisions(ops);
      if (ops.IsOfflineOffered()) ops.CollectOffline(false);
    }
  }
  double LeaveFor(double now) override { return nights_.LeaveFor(now); }

 private:
  static constexpr double kReactionSeconds = 3.0;
  Reaction reaction_{kReactionSeconds};
  Nights nights_;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeIdlePlayer() { return std::make_unique<IdlePlayer>(); }

}  // namespace cw
