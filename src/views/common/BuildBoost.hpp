#pragma once
// The build overlay's boost button opens the ads window, which lives in a higher layer: that
// layer registers an opener here at start-up. Without one the button logs and does nothing.
#include <string_view>

#include "core/Singleton.hpp"

namespace cw {

class IBuildBoostOpener {
 public:
  virtual ~IBuildBoostOpener() = default;
  /// Opens the ads window for the reward named `reward` ("CompleteBuild" for a facility,
  /// "CompleteAirPart" for a car part: the reward enumerator names), with no completion callback.
  virtual void OpenBoost(std::string_view reward) = 0;
};

class BuildBoost : public Singleton<BuildBoost> {
 public:
  /// Registers the opener (null removes it). Not owned; it must outlive its registration.
  void SetOpener(IBuildBoostOpener* opener) { opener_ = opener; }
  IBuildBoostOpener* Opener() const { return opener_; }
  /// Asks the opener for `reward`; logs the error "BuildUI boost: no ads window" without one.
  void Open(std::string_view reward);

 private:
  IBuildBoostOpener* opener_ = nullptr;
};

}  // namespace cw
