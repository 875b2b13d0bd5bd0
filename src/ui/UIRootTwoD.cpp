/*
 * Ensure returns the cached root, else adopts one found in the current scene, else creates a node
 * for it. Awake settles which root is the instance and fills its missing canvases. Both share
 * instance_, a weak reference.
 */
#include "ui/UIRootTwoD.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Canvas.hpp"

namespace cw {

namespace {
eng::Node* MakeLayer(eng::Node& root, const char* name, eng::UiLayer layer) {
  eng::Node& node = root.AddChild(name);
  node.AddComponent<eng::Canvas>().layer = layer;
  return &node;
}
}  // namespace

UIRootTwoD& UIRootTwoD::Ensure() {
  if (UIRootTwoD* root = instance_.Get()) return *root;
  // Cached here without relying on that root's Awake having run.
  if (UIRootTwoD* found = eng::Scene::Current().FindBehaviour<UIRootTwoD>()) return *(instance_ = found).Get();
  eng::Node& node = eng::Scene::Current().CreateNode("UIRoot");
  // This branch leaves storing the instance to Awake.
  return node.AddComponent<UIRootTwoD>();
}

void UIRootTwoD::Awake() {
  // Ensure may already have stored this very root, so only a different live one counts as a
  // duplicate.
  if (instance_.Get() && instance_.Get() != this) {
    eng::Scene::Current().Destroy(GetNode());
    eng::log::Info(" UIRoot2D Already Awaked !!! ");
    return;
  }
  instance_ = this;
  GetNode().MarkDontDestroyOnLoad();
  if (!normalCanvas) normalCanvas = MakeLayer(GetNode(), "NormalCanvas", eng::UiLayer::Normal);
  if (!modalCanvas) modalCanvas = MakeLayer(GetNode(), "ModalCanvas", eng::UiLayer::Modal);
  if (!tipCanvas) tipCanvas = MakeLayer(GetNode(), "TipCanvas", eng::UiLayer::Tips);
  if (!systemCanvas) systemCanvas = MakeLayer(GetNode(), "SystemCanvas", eng::UiLayer::System);
}

}  // namespace cw
