#pragma once
// The interface root, one per run: holds the four screen canvases (layers) windows are placed on.
#include "platform/scene/Component.hpp"
#include "platform/scene/Object.hpp"

namespace eng {
class Node;
}

namespace cw {

class UIRootTwoD : public eng::ComponentOf<UIRootTwoD, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "UIRootTwoD"; }

  /// The live root, or null.
  static UIRootTwoD* Instance() { return instance_.Get(); }
  /// The live root; a root node "UIRoot" is made when there is none.
  static UIRootTwoD& Ensure();

  /// The four layers, drawn in this order. Creation fills the ones the scene left unassigned with
  /// child canvases "NormalCanvas", "ModalCanvas", "TipCanvas", "SystemCanvas".
  eng::Node* normalCanvas = nullptr;
  eng::Node* modalCanvas = nullptr;
  eng::Node* tipCanvas = nullptr;
  eng::Node* systemCanvas = nullptr;

  /// Creation: a second root destroys its node at once and logs " UIRoot2D Already Awaked !!! ";
  /// the first becomes the instance and survives scene changes.
  void Awake() override;

 private:
  static inline eng::Weak<UIRootTwoD> instance_;
};

}  // namespace cw
