/*
 * Exercises a message bus on which handlers, each an object paired with a method, are registered
 * per code and run when that code is sent. Most tests use Probe objects that append their name to
 * the shared g_calls list, so the order of delivery can be compared as a list of strings. A probe
 * can also run a function set by the test, which changes registrations, sends again or throws in
 * the middle of a delivery. The last test uses scene components instead and reads the bus's error
 * messages from the log. The fixture resets the world and the list first, because the tests reuse
 * the same codes and expect exact call lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Send.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Scene.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {
namespace {

// Names in the order the handlers ran. Tests that send in several phases clear it between them, or
// earlier calls would show up in the next comparison.
std::vector<std::string> g_calls;

// A handler object whose behaviour during delivery is set per test.
struct Probe {
  std::string name;
  explicit Probe(std::string n) : name(std::move(n)) {}
  // Empty by default, in which case the probe only records its name.
  std::function<void(Payload)> during;
  void OnMsg(Payload p) {
    // The name is recorded before `during` runs, so a handler that throws still appears, and an
    // outer handler is listed ahead of those it triggers through a nested send.
    g_calls.push_back(name);
    if (during) during(p);
  }
  // Has the same signature as OnMsg, so one object can supply two handlers that differ only by
  // method. It does not run `during`.
  void Other(Payload) { g_calls.push_back(name + ".Other"); }
  // The handler is tied to this object's address, so a copy of a probe would count as a different
  // handler.
  BroadcastCallBack cb() { return BroadcastCallBack::Of<&Probe::OnMsg>(this); }
};

class SendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    g_calls.clear();
  }
  static void Fire(SendType t = SendType::ScheduleChange) { Send::SendMsg(t); }
};

TEST_F(SendTest, HandlersEqualByObjectAndMethodRegisterOnceAndRunInOrder) {
  Probe a("a"), b("b"), c("c");
  Send::RegisterMsg(SendType::ScheduleChange, a.cb());
  Send::RegisterMsg(SendType::ScheduleChange, b.cb());
  Send::RegisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&Probe::OnMsg>(&a));  // built anew: same handler
  Send::RegisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&Probe::Other>(&a));  // other method: new handler
  Send::RegisterMsg(SendType::ScheduleChange, c.cb());
  Fire();
  // Five registrations give four calls: the repeated a.OnMsg adds nothing and keeps its first
  // place, while a.Other counts separately.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a.Other", "c"}));

  // Unregistering with a freshly built handler removes the original; registering again moves it last.
  g_calls.clear();
  // Only the OnMsg pair is removed; a.Other stays and moves up behind b.
  Send::UnregisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&Probe::OnMsg>(&a));
  Send::RegisterMsg(SendType::ScheduleChange, a.cb());
  Fire();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b", "a.Other", "c", "a"}));

  // Unregistering something never registered, and sending codes nobody listens to, is silent.
  Probe stranger("x");
  Send::UnregisterMsg(SendType::ScheduleChange, stranger.cb());
  Send::UnregisterMsg(SendType::TimeUpdate, stranger.cb());
  g_calls.clear();
  Fire(SendType::TimeUpdate);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(SendTest, DeliveryUsesTheListAsItWasWhenSent) {
  Probe a("a"), b("b"), late("late");
  // a unregisters itself and b; registers `late`. All of that only shows from the next send.
  a.during = [&](Payload) {
    Send::UnregisterMsg(SendType::ScheduleChange, a.cb());
    Send::UnregisterMsg(SendType::ScheduleChange, b.cb());
    Send::RegisterMsg(SendType::ScheduleChange, late.cb());
  };
  Send::RegisterMsg(SendType::ScheduleChange, a.cb());
  Send::RegisterMsg(SendType::ScheduleChange, b.cb());
  Fire();
  // b still runs although a removed it before its turn, and `late` does not run although it was
  // already registered.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));
  g_calls.clear();
  Fire();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late"}));
  // Only `late` is left, since a and b were both removed during the first send.
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::ScheduleChange), 1u);
}

TEST_F(SendTest, NestedSendsAreDeliveredDepthFirstWithTheirOwnPayload) {
  Probe outer1("outer1"), outer2("outer2"), inner1("inner1"), inner2("inner2");
  std::vector<int> seen;
  inner1.during = [&](Payload p) {
    seen.push_back(p[0].AsInt());
    Send::SendMsg(SendType::ScheduleChange);  // a third level, on a code with handlers of its own
  };
  Probe third("third");
  Send::RegisterMsg(SendType::FacilityResCountChange, outer1.cb());
  Send::RegisterMsg(SendType::FacilityResCountChange, outer2.cb());
  // Despite its name, inner2 listens to the outer code. Being registered last there, it shows that
  // the outer delivery resumes and finishes after the nested ones.
  Send::RegisterMsg(SendType::FacilityResCountChange, BroadcastCallBack::Of<&Probe::Other>(&inner2));
  Send::RegisterMsg(SendType::ScheduleChange, third.cb());
  // outer1 announces a follow-up on another code; its own payload must be untouched afterwards.
  outer1.during = [&, first = true](Payload p) mutable {
    seen.push_back(p[0].AsInt());
    if (first) {
      first = false;
      // Registering during a delivery is in time here, because the nested send for this other code
      // only starts on the next line.
      Send::RegisterMsg(SendType::BuildCarTargetChange, inner1.cb());
      Send::SendMsg(SendType::BuildCarTargetChange, {MsgArg::Int(7)});
    }
    // Reads the argument again after the nested send carried 7; `seen` ends as 3, 7, 3 only if the
    // outer payload kept its own value.
    seen.push_back(p[0].AsInt());
  };
  Send::SendMsg(SendType::FacilityResCountChange, {MsgArg::Int(3)});
  // outer1 sends to inner1, which sends to third; only when both nested sends have returned do
  // outer2 and inner2.Other get their turn.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"outer1", "inner1", "third", "outer2", "inner2.Other"}));
  EXPECT_EQ(seen, (std::vector<int>{3, 7, 3}));
}

TEST_F(SendTest, WrongPayloadTypeReachesTheSenderAndStopsTheDelivery) {
  Probe reader("reader"), after("after");
  // The value is discarded because only the type check inside AsEnum matters.
  reader.during = [](Payload p) { (void)p[0].AsEnum<EnumCurrencyType>(); };
  Send::RegisterMsg(SendType::FacilityLevelChange, reader.cb());
  Send::RegisterMsg(SendType::FacilityLevelChange, after.cb());

  struct Case {
    const char* what;
    MsgArg arg;
    bool throws;
  };
  // A separate enumeration whose value is 2, like the plain int case, so the type has to decide
  // and not the number.
  enum class Other : int { X = 2 };
  const Case cases[] = {
      {"right enumeration", MsgArg::Enum(EnumCurrencyType::Metal), false},
      {"plain int", MsgArg::Int(2), true},
      {"other enumeration with the same value", MsgArg::Enum(Other::X), true},
      {"bool", MsgArg::Bool(true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    const MsgArg payload[] = {c.arg};
    if (c.throws) {
      // The exception leaves reader, passes through SendMsg and reaches this caller, so `after` is
      // not called.
      EXPECT_THROW(Send::SendMsg(SendType::FacilityLevelChange, Payload(payload)), InvalidPayloadType);
      EXPECT_EQ(g_calls, (std::vector<std::string>{"reader"}));
    } else {
      EXPECT_NO_THROW(Send::SendMsg(SendType::FacilityLevelChange, Payload(payload)));
      EXPECT_EQ(g_calls, (std::vector<std::string>{"reader", "after"}));
    }
  }
  // A failed delivery leaves the bus usable, also for nested sends afterwards.
  g_calls.clear();
  Send::SendMsg(SendType::FacilityLevelChange, {MsgArg::Enum(EnumCurrencyType::Glass)});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reader", "after"}));
}

TEST_F(SendTest, ReferencesAreReadAsTheTypeTheyWereSentAs) {
  struct Base {
    int v = 1;
  };
  struct Derived : Base {};
  Derived d;
  // The argument is tagged with the type named in Ref, here Base. Reading it as Derived throws
  // even though the object really is one.
  const MsgArg asBase = MsgArg::Ref<Base>(&d);
  EXPECT_EQ(asBase.AsRef<Base>().v, 1);
  EXPECT_THROW((void)asBase.AsRef<Derived>(), InvalidPayloadType);
  // A null pointer has to end in the same exception, not in a reference to nothing.
  EXPECT_THROW((void)MsgArg::Ref<Base>(nullptr).AsRef<Base>(), InvalidPayloadType);
}

// A component that registers on enable and, wrongly, forgets to unregister.
class ForgetfulView : public eng::ComponentOf<ForgetfulView, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "ForgetfulView"; }
  void OnMsg(Payload) {}
  // Read only in OnDisable, so a test can set it after AddComponent has returned.
  bool unregisterOnDisable = false;
  void OnEnable() override {
    Send::RegisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&ForgetfulView::OnMsg>(this));
    Send::RegisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&ForgetfulView::OnMsg>(this));
  }
  void OnDisable() override {
    // Leaving here keeps both registrations in place, which is the state the bus is expected to
    // report.
    if (!unregisterOnDisable) return;
    Send::UnregisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&ForgetfulView::OnMsg>(this));
    Send::UnregisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&ForgetfulView::OnMsg>(this));
  }
};

TEST_F(SendTest, AComponentDestroyedWhileRegisteredIsReportedWithItsCodes) {
  if (!Send::ReportsDanglingHandlers()) GTEST_SKIP() << "a Release build does not check the bus";
  eng::Node& careful = eng::Scene::Current().CreateNode("Careful");
  careful.AddComponent<ForgetfulView>().unregisterOnDisable = true;
  eng::Node& forgetful = eng::Scene::Current().CreateNode("Forgetful");
  forgetful.AddComponent<ForgetfulView>();
  // Opened before the nodes are destroyed, so that it catches whatever is reported from then until
  // the frame ends.
  eng::log::LogCapture log;
  eng::Scene::Current().Destroy(careful);
  eng::Scene::Current().Destroy(forgetful);
  eng::Scene::Current().RunFrame();  // memory goes at the end of the frame
  const auto errors = log.Messages(eng::log::Level::Error);
  std::vector<std::string> sorted(errors.begin(), errors.end());
  // Sorting keeps the check independent of the order in which the codes are reported.
  std::sort(sorted.begin(), sorted.end());
  // One message for each code the forgetful component left behind, and none for the careful one,
  // which unregistered from both.
  EXPECT_EQ(sorted, (std::vector<std::string>{"Send: ForgetfulView destroyed while registered for FreshGuide",
                                              "Send: ForgetfulView destroyed while registered for ScheduleChange"}));
}

}  // namespace
}  // namespace cw
