#pragma once
// What the site's views need of a worker standing at them: the node where units land in its
// hands. The worker agent implements it; views reach it through the facility's producing worker.
namespace eng {
class Node;
}

namespace cw {

class IProductHolder {
 public:
  virtual ~IProductHolder() = default;
  /// The carried-package anchor ("Root/Builder/Production"); null when the template lacks it.
  virtual eng::Node* GetProductTR() const = 0;
};

}  // namespace cw
