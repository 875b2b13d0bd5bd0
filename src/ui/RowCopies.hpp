#pragma once
// Lists in windows grow by copying a hidden row template under its own parent; the copy keeps the
// template's name, so interface paths reach the n-th row as "Name[n]".
#include <memory>

#include "platform/scene/Node.hpp"

namespace cw {

/// A copy of `templ` appended under `templ`'s parent (which must exist), named like it.
inline eng::Node& CopyRow(const eng::Node& templ) {
  std::unique_ptr<eng::Node> copy = templ.CloneTree();
  copy->SetName(templ.name());
  return templ.parent()->AddChild(std::move(copy));
}

}  // namespace cw
