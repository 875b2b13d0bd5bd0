#pragma once
// Node and component look-ups for views: a path the template lacks is reported once per template
// and path (never per frame, never a crash), and the view goes on without that node.
#include <string_view>

#include "platform/scene/Node.hpp"

namespace cw {

/// The child of `root` at `path` ("" is `root`), or null. A missing node logs the warning
/// "view template <template>: missing node \"<path>\"" the first time for that template and path.
/// A null `root` (a template that failed to load) returns null quietly: its loader reported it.
eng::Node* FindViewNode(eng::Node* root, std::string_view path);

/// Component T on the node at `path`, reported like a missing node when the node or the
/// component is absent.
template <class T>
T* FindViewComponent(eng::Node* root, std::string_view path);

/// Reports once that `root`'s template lacks component `component` at `path`.
void ReportMissingComponent(eng::Node* root, std::string_view path, std::string_view component);

template <class T>
T* FindViewComponent(eng::Node* root, std::string_view path) {
  eng::Node* node = FindViewNode(root, path);
  if (!node) return nullptr;
  T* c = node->GetComponent<T>();
  if (!c) ReportMissingComponent(root, path, T().TypeName());
  return c;
}

/// Activates or hides a node that may be missing.
inline void SetNodeActive(eng::Node* node, bool active) {
  if (node) node->SetActive(active);
}

}  // namespace cw
