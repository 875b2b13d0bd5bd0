#include "ui/MainBtnView.hpp"

#include <glm/glm.hpp>

#include "core/Util.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/ui/Button.hpp"

namespace cw {

MainBtnView::MainBtnView(eng::Node& go, std::function<void()> clickAction) : itemGO_(&go), clickAction_(std::move(clickAction)) {
  button_ = go.GetComponent<eng::Button>();
  if (button_)
    button_->AddListener([this] {
      if (clickAction_) clickAction_();
    });
  imgNew_ = go.Find(kNewPath);
  Util::SetExpandActive(imgNew_, false);
  anim_ = go.GetComponent<eng::Animator>();
  ShowAnim(false);
}

void MainBtnView::ShowNew(bool hasNew) { Util::SetExpandActive(imgNew_, hasNew); }

void MainBtnView::ShowAnim(bool hasNew) {
  if (!anim_) return;
  // Enabling restarts the default state at time 0: the reset.
  anim_->SetEnabled(false);
  anim_->SetEnabled(hasNew);
  // A stopped pulse must not freeze the button half grown.
  if (!hasNew) anim_->GetNode().SetLocalScale(glm::vec3(1.0f));
}

}  // namespace cw
