/*
 * Looks up the guide flag afresh on each call, so registering or clearing one changes what the
 * next Guide() returns, not references already held.
 */
#include "ui/GuideFlag.hpp"

#include "core/LocalSave.hpp"

namespace cw {

namespace {
class SavedGuide final : public IGuideFlag {
 public:
  bool isOnGuide() const override { return LocalSave::GetBool("Guide", true); }
  void SetOnGuide(bool on) override { LocalSave::SetBool("Guide", on); }
};
SavedGuide savedGuide;
IGuideFlag* registered = nullptr;
}  // namespace

void SetGuideFlag(IGuideFlag* flag) { registered = flag; }
IGuideFlag& Guide() { return registered ? *registered : savedGuide; }

}  // namespace cw
