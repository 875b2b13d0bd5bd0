#pragma once
// Small scene-node helpers shared by views and windows.
#include <string_view>

#include "platform/scene/Node.hpp"

namespace cw {

struct Util {
  /// Sets the node's own active flag only when it differs (so no enable/disable hooks run for a
  /// node already in that state). A null node is ignored.
  static void SetExpandActive(eng::Node* node, bool active) {
    if (node && node->activeSelf() != active) node->SetActive(active);
  }
  /// The T component of the descendant at the "/"-separated `path` below `node`; null when the
  /// node, the descendant or the component is missing.
  template <class T>
  static T* GetChildControl(const eng::Node* node, std::string_view path) {
    if (!node) return nullptr;
    const eng::Node* child = node->Find(path);
    return child ? child->GetComponent<T>() : nullptr;
  }
  /// The node's T component, added first when it has none.
  template <class T>
  static T& AddMissingComponent(eng::Node& node) {
    return node.GetOrAddComponent<T>();
  }
};

}  // namespace cw
