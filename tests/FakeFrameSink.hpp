#pragma once
// A frame sink that only counts what its host hands it, for tests of hosts and of whatever stands
// between a host and the game (key mapping, time controls). Pointer events are counted too, and
// go nowhere else.
#include <vector>

#include "platform/host/FrameSink.hpp"

namespace cwtest {

struct CountingSink final : eng::FrameSink {
  std::vector<float> steps;  // each frame's dt, in order
  int pauses = 0;            // Pause(true) and Pause(false) alike
  int focusChanges = 0;
  int quits = 0;
  int backs = 0;
  int pointers = 0;
  void Step(float dt) override { steps.push_back(dt); }
  void Pause(bool) override { ++pauses; }
  void Focus(bool) override { ++focusChanges; }
  void Quit() override { ++quits; }
  void Back() override { ++backs; }
  void Pointer(const eng::PointerEvent&) override { ++pointers; }
};

}  // namespace cwtest
