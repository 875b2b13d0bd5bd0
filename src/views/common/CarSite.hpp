#pragma once
// Where workers deliver car-part material: the car view, which lives in the car presentation.
// The car view manager registers a provider at start-up; until it does, workers hand car-part
// units over where they stand, without a flight, so no unit is ever lost.
#include "core/Singleton.hpp"

namespace eng {
class Node;
}

namespace cw {

class IBuild;

class ICarSiteProvider {
 public:
  virtual ~ICarSiteProvider() = default;
  /// The car view (null while no car is in the scene).
  virtual IBuild* GetCarView() = 0;
  /// The node delivered units fly to (the car view's step transform); null when none.
  virtual eng::Node* GetStepTF() = 0;
};

class CarSite : public Singleton<CarSite> {
 public:
  /// Registers the provider (null removes it). Not owned.
  void SetProvider(ICarSiteProvider* provider) { provider_ = provider; }
  IBuild* GetCarView() const { return provider_ ? provider_->GetCarView() : nullptr; }
  eng::Node* GetStepTF() const { return provider_ ? provider_->GetStepTF() : nullptr; }

 private:
  ICarSiteProvider* provider_ = nullptr;
};

}  // namespace cw
