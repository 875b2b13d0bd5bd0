#pragma once
// What a simulated player may do and see: the same game calls the windows make when a player
// taps them, and the questions the windows ask to light their buttons. Players never touch the
// records' counters themselves.
#include <vector>

namespace cw {

class FacilityData;
class CarPartData;

class PlayerOps {
 public:
  /// The facility button's mark, when a facility at rest (not collecting, no timer running) may
  /// start a build now.
  bool HasFacilityToStart() const;
  /// The car button's mark: some car part may start now.
  bool HasCarPartToStart() const;
  /// The finished car is on show and waits for the showcase button.
  bool IsCarOnShow() const;
  /// Anything at all for the player to decide.
  bool HasDecision() const { return HasFacilityToStart() || HasCarPartToStart() || IsCarOnShow(); }

  const std::vector<FacilityData*>& Facilities() const;
  const std::vector<CarPartData*>& CarParts() const;

  /// The facility window's build or upgrade button; false when the game refuses.
  bool StartFacility(FacilityData& facility);
  /// The car window's start button; false when the game refuses.
  bool StartCarPart(CarPartData& part);
  /// The showcase button: the finished car drives off and the next car begins.
  bool LeaveShowcase();

  /// Number of accepted operations so far (every tap that changed the game).
  int Taps() const { return taps_; }

 private:
  int taps_ = 0;
};

}  // namespace cw
