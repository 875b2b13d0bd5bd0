// Window events become the app hooks in the phone engine's order, whatever order the window
// system reports minimising and focus in. No display is needed: the events are fed directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Component.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

std::vector<std::string> hooks;

class HookLog : public ComponentOf<HookLog, Behaviour> {
 public:
  std::string_view TypeName() const override { return "HookLog"; }
  void OnApplicationPause(bool paused) override { hooks.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { hooks.push_back(focused ? "focus" : "blur"); }
};

TEST(WindowHostTest, MinimiseAndFocusReachTheGameAsBlurPauseResumeFocus) {
  struct Event {
    char kind;  // 'i' iconified, 'f' focused
    bool value;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> roundTrip = {"blur", "pause", "resume", "focus"};
  const Case cases[] = {
      {"focus events first", {{'f', false}, {'i', true}, {'f', true}, {'i', false}}, roundTrip},
      {"minimise events first", {{'i', true}, {'f', false}, {'i', false}, {'f', true}}, roundTrip},
      {"no focus event at all", {{'i', true}, {'i', false}}, {"blur", "pause", "resume"}},
      {"repeated events", {{'f', false}, {'f', false}, {'i', true}, {'i', true}}, {"blur", "pause"}},
      {"focus only", {{'f', false}, {'f', true}}, {"blur", "focus"}},
  };
  for (const Case& c : cases) {
    Scene::Reset();
    Scene::Current().CreateNode("Log").AddComponent<HookLog>();
    hooks.clear();
    WindowHost host;  // not opened: only the event mapping runs
    for (const Event& e : c.events) (host.*(e.kind == 'i' ? &WindowHost::OnIconified : &WindowHost::OnFocused))(e.value);
    EXPECT_EQ(hooks, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace eng
