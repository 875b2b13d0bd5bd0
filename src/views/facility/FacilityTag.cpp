/*
 * Shows the name plate under two separate conditions, built and not covered, and measures world
 * canvases as boxes on the camera's image plane. Refresh settles the first condition and
 * SetCovered the second, and both end in Apply. Box measures a hidden plate too, so a covered one
 * can be found clear again.
 */
#include "views/facility/FacilityTag.hpp"

#include <algorithm>

#include "core/Util.hpp"
#include "economy/FacilityData.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {

PlaneBox WorldCanvasBox(eng::Node& canvasNode, const glm::vec3& right, const glm::vec3& up) {
  const auto* canvas = canvasNode.GetComponent<eng::Canvas>();
  auto* rect = canvasNode.GetComponent<eng::RectTransform>();
  if (!canvas || !canvas->worldSpace || !rect) return {};
  rect->Orient(eng::Canvas::Landscape());  // a hidden plate has not been laid out for a turned screen
  // Billboards: canvas x runs along the camera's right, y along its up, scaled as the renderer does.
  const glm::vec3 scale = canvasNode.lossyScale() * canvas->DrawnWorldScale();
  // A mirrored node has a negative scale; the absolute value keeps lo below hi, as PlaneBox::Empty
  // expects.
  const glm::vec2 size = rect->sizeDelta * glm::vec2(std::abs(scale.x), std::abs(scale.y));
  const glm::vec3 at = canvasNode.position();
  const glm::vec2 centre{glm::dot(at, right), glm::dot(at, up)};
  // The pivot is the fraction of the size lying before the node's position: size 4 x 2 at (10, 5)
  // with pivot 0.5 gives (8, 4) to (12, 6).
  const glm::vec2 lo = centre - rect->pivot * size;
  return {lo, lo + size};
}

FacilityTag::FacilityTag(eng::Node* viewRoot) {
  if (!viewRoot) return;
  node_ = viewRoot->Find(kPath);
  if (eng::Node* text = viewRoot->Find(kTextPath)) text_ = text->GetComponent<eng::Text>();
}

void FacilityTag::Refresh(const FacilityData* facility) {
  built_ = facility && facility->Level() > 0;
  // An unbuilt facility's plate is hidden, so its text is left alone.
  if (built_ && text_)
    Util::SetTr(text_, eng::Canvas::Landscape() ? kLinesKey : kKey, {{"facility", eng::tr(facility->RefData().Tittle)}, {"level", facility->Level()}});
  Apply();
}

void FacilityTag::SetCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  Apply();
}

PlaneBox FacilityTag::Box(const glm::vec3& right, const glm::vec3& up) const {
  return node_ ? WorldCanvasBox(*node_, right, up) : PlaneBox{};
}

bool FacilityTag::Shown() const { return node_ && node_->activeSelf(); }

void FacilityTag::Apply() { SetNodeActive(node_, built_ && !covered_); }

}  // namespace cw
