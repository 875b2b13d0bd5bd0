#include "platform/host/FrameDriver.hpp"

#include <algorithm>

#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace eng {

void FrameDriver::Step(float unscaledDt) {
  const float dt = std::clamp(unscaledDt, 0.0f, kMaxFrameSeconds);
  Time::unscaledDeltaTime = dt;
  Time::deltaTime = dt * Time::timeScale;
  Time::unscaledTime += dt;
  Time::time += static_cast<double>(Time::deltaTime);
  Scene::Current().RunFrame();
  ++Time::frameCount;
}

void FrameDriver::Pause(bool paused) { Scene::Current().DispatchPause(paused); }
void FrameDriver::Focus(bool focused) { Scene::Current().DispatchFocus(focused); }
void FrameDriver::Quit() { Scene::Current().DispatchQuit(); }

}  // namespace eng
