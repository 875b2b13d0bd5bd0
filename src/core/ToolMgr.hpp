#pragma once
// Stateless helpers: colour parsing and the platform's rating prompt.
#include <glm/glm.hpp>

#include <string_view>

#include "core/Singleton.hpp"

namespace cw {

class ToolMgr : public Singleton<ToolMgr> {
 public:
  /// Parses HTML colour notation: "#RGB", "#RGBA", "#RRGGBB" (alpha 1), "#RRGGBBAA" or a colour
  /// name ("red", "white", ...). Components are 0..1 (r, g, b, a). On failure logs the error
  /// "Hex " + hex + " To Color Failed!" and returns (0, 0, 0, 0).
  glm::vec4 HexToColor(std::string_view hex);
  /// Asks the platform for its native rating prompt, then logs "Show Rate". The desktop has no
  /// such prompt, so the call is only counted (tests read the count).
  void ShowRate();
  int showRateCalls() const { return showRateCalls_; }

 private:
  int showRateCalls_ = 0;
};

}  // namespace cw
