#include "views/common/ProductFlight.hpp"

#include <array>

#include "core/ObjectPool.hpp"
#include "platform/tween/Tween.hpp"

namespace cw {

bool FlyProduct(const FlightSpec& spec, std::initializer_list<glm::vec3> points, std::function<void()> onLanded) {
  eng::Node* copy = ObjectPool::Instance().Get(kProductGroup, spec.product, false);
  if (!copy) return false;
  copy->SetPosition(spec.start);
  copy->SetLocalScale(spec.scale);
  copy->SetLocalEulerAngles(spec.rotation);
  std::array<glm::vec3, 4> path{};
  std::size_t n = 0;
  path[n++] = spec.start;
  for (const glm::vec3& p : points)
    if (n < path.size()) path[n++] = p;
  eng::Weak<eng::Node> weak(copy);
  eng::Tweens::Path(*copy, std::span<const glm::vec3>(path.data(), n), spec.duration)
      .SetEase(eng::Ease::Linear)
      .OnComplete([weak, landed = std::move(onLanded)] {
        if (eng::Node* c = weak.Get()) ObjectPool::Instance().Recycle(c, true);
        if (landed) landed();
      });
  return true;
}

}  // namespace cw
