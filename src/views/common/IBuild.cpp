#include "views/common/IBuild.hpp"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"

namespace cw {

IBuild::IBuild(eng::Node* itemGO) : ItemGO(itemGO), Trans(itemGO) {}

glm::vec3 IBuild::GetStandPos(const glm::vec3& from) {
  const glm::vec3 centre = Trans ? Trans->position() : glm::vec3(0.0f);
  const glm::vec3 towards = from - centre;
  const float length = glm::length(towards);
  // Draw the angle even for a worker at the centre, so the random sequence does not depend on it.
  const float angle = eng::Random::Range(-kStandSpreadDegrees, kStandSpreadDegrees);
  if (length <= 1e-6f) return centre;
  const glm::quat turn = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 1.0f, 0.0f));
  return centre + kStandDistance * (turn * (towards / length));
}

}  // namespace cw
