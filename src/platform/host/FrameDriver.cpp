#include "platform/host/FrameDriver.hpp"

#include <algorithm>

#include "platform/audio/Audio.hpp"
#include "platform/host/FrameSink.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace eng {

void FrameDriver::Step(float unscaledDt) {
  // What the last frame (and whatever ran after it) logged goes out in one write.
  log::Flush();
  const float dt = std::clamp(unscaledDt, 0.0f, kMaxFrameSeconds);
  Time::unscaledDeltaTime = dt;
  Time::deltaTime = dt * Time::timeScale;
  Time::unscaledTime += dt;
  Time::time += static_cast<double>(Time::deltaTime);
  Scene::Current().RunFrame();
  Audio::Update(dt);
  ++Time::frameCount;
}

// A paused or unfocused app is silent (a phone's game never plays on behind another app).
void FrameDriver::Pause(bool paused) {
  Audio::SetSilenced(Silence::Paused, paused);
  Scene::Current().DispatchPause(paused);
}
void FrameDriver::Focus(bool focused) {
  Audio::SetSilenced(Silence::Unfocused, !focused);
  Scene::Current().DispatchFocus(focused);
}
void FrameDriver::Quit() { Scene::Current().DispatchQuit(); }

void FrameSink::Pointer(const PointerEvent& e) { PointerRouter::Dispatch(e); }

namespace {
class EngineSink final : public FrameSink {
 public:
  void Step(float dt) override { FrameDriver::Step(dt); }
  void Pause(bool paused) override { FrameDriver::Pause(paused); }
  void Focus(bool focused) override { FrameDriver::Focus(focused); }
  void Quit() override { FrameDriver::Quit(); }
};
}  // namespace

FrameSink& EngineFrames() {
  static EngineSink sink;
  return sink;
}

}  // namespace eng
