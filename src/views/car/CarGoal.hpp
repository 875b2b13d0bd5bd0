#pragma once
// The player's goal in one line: which car is being built and how many of its parts are done
// ("Car 1 · 5/8 parts"). Shown with the lift's progress bar and in the car window's header.
namespace eng {
class Text;
}

namespace cw {

/// String-table key of the line: {car} the car's number (its level), {done} parts complete,
/// {count} parts in all.
inline constexpr const char* kCarGoalKey = "car.goal";

/// Writes the current car's goal line into `text` (nothing without a text). Allocates nothing
/// once the text has held a line this long.
void ShowCarGoal(eng::Text* text);

}  // namespace cw
