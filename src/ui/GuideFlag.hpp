#pragma once
// The first-time player's guide as the interface sees it. The worker manager owns the flag (saved
// under "Guide", on until the first build order) and registers itself here at start-up; until it
// does, the flag is read from and written to that same preference key.
namespace cw {

class IGuideFlag {
 public:
  virtual ~IGuideFlag() = default;
  virtual bool isOnGuide() const = 0;
  virtual void SetOnGuide(bool on) = 0;
};

/// The registered flag (not owned; null restores the preference-key fallback).
void SetGuideFlag(IGuideFlag* flag);
/// The flag in use.
IGuideFlag& Guide();

}  // namespace cw
