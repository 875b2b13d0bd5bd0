#include "views/car/CarGoal.hpp"

#include "cars/CarMgr.hpp"
#include "core/Util.hpp"

namespace cw {

void ShowCarGoal(eng::Text* text) {
  const CarMgr& cars = CarMgr::Instance();
  Util::SetText(text, kCarGoalFormat, cars.CarLevelKey(), cars.CompletePartCount(), cars.CarPartDataList().size());
}

}  // namespace cw
