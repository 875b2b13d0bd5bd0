/*
 * Hands the text, the string key and three values freshly read from CarMgr to Util::SetTr.
 */
#include "views/car/CarGoal.hpp"

#include "cars/CarMgr.hpp"
#include "core/Util.hpp"

namespace cw {

void ShowCarGoal(eng::Text* text) {
  const CarMgr& cars = CarMgr::Instance();
  Util::SetTr(text, kCarGoalKey,
              {{"car", cars.CarLevelKey()}, {"done", cars.CompletePartCount()}, {"count", cars.CarPartDataList().size()}});
}

}  // namespace cw
