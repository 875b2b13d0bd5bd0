/*
 * Drives the window manager through small probe windows that write the hooks they run into one
 * shared trace, then checks that trace along with the open list, node state, alpha and masks. The
 * fixture resets the world, points the asset root at the test data and registers the probe classes
 * before a test body runs. Nothing advances by itself: animations move on only when a test steps
 * frames, so a check made straight after a call sees the state the call itself left. Tests usually
 * clear the trace just before the call they study, which keeps creation hooks out of the expected
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/LocalAssetMgr.hpp"
#include "core/Send.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/MaskItemView.hpp"
#include "ui/UIRootTwoD.hpp"
#include "ui/WindowList.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

// Every hook a probe window runs, in order, as "Name.Hook".
std::vector<std::string>& Trace() {
  // One vector serves the whole test program and outlives a single test, which is why SetUp clears
  // it. Callers get a reference so that they can clear it themselves.
  static std::vector<std::string> trace;
  return trace;
}

// T is the deriving class itself, so each probe has its own wrapper base and its own Instance(),
// and WindowName() gives the name that prefixes its trace entries.
template <class T>
class Probe : public BaseWindowWrapper<T> {
 public:
  // Messages received through OnGuide. A handler registered twice would raise it by two for one
  // send, which HandlersExistExactlyWhileOpen relies on.
  int guides = 0;
  void InitCtrl() override { Note("InitCtrl"); }
  void OnPreOpen() override { Note("OnPreOpen"); }
  void OnOpen() override { Note("OnOpen"); }
  void OnPreClose() override { Note("OnPreClose"); }
  // The one hook here that calls on to the base version. The note comes first, so it stands in the
  // trace ahead of anything the base hook causes.
  void OnClose() override {
    Note("OnClose");
    BaseWindow::OnClose();
  }
  void InitMsg() override {
    Note("InitMsg");
    Send::RegisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&Probe::OnGuide>(this));
  }
  // Must build its callback from the same method and object as InitMsg, as that pair is what
  // identifies the registration to remove.
  void ClearMsg() override {
    Note("ClearMsg");
    Send::UnregisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&Probe::OnGuide>(this));
  }

 private:
  void OnGuide(Payload) { ++guides; }
  // The base class depends on T, so WindowName() is found only when called through this->.
  void Note(const char* hook) { Trace().push_back(std::string(this->WindowName()) + "." + hook); }
};

// The probes differ only in name and template: the layer test expects ProbeA on the normal canvas,
// ModalA on the modal one and TipProbe on the tip one.
class ProbeA : public Probe<ProbeA> {};
class ProbeB : public Probe<ProbeB> {};
class ModalA : public Probe<ModalA> {};
class ModalB : public Probe<ModalB> {};
class TipProbe : public Probe<TipProbe> {};

class WindowMgrTest : public ::testing::Test {
 protected:
  // The trace is cleared last, so nothing left by an earlier test or noted during the reset
  // reaches the test body.
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_TEST_DATA_DIR);
    for (const WindowClass& w : {WindowOf<ProbeA>(), WindowOf<ProbeB>(), WindowOf<ModalA>(), WindowOf<ModalB>(), WindowOf<TipProbe>()})
      RegisterWindowClass(w);
    Trace().clear();
  }
  static WindowMgr& Mgr() { return WindowMgr::Instance(); }
  // Steps the game by hand. At the default 0.05 s, 8 frames make 0.4 s, enough to finish a 0.3 s
  // animation, while 2 frames make 0.1 s and stop partway.
  static void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) eng::FrameDriver::Step(dt);
  }
};

// --- hook order and animations --------------------------------------------------------------

struct AnimCase {
  OpenAnimType type;
  glm::vec3 startPos;  // the node's local position right after the open call
  float startScale;
  float startAlpha;
  bool hookAtOnce;  // OnOpen / OnClose run in the call itself
};

class WindowAnimTest : public WindowMgrTest, public ::testing::WithParamInterface<AnimCase> {};

// Runs one full open and close for an animation type, checking the state right after each call and
// again once the animation has had time to end.
TEST_P(WindowAnimTest, OpenAndCloseRunTheHooksInOrderAroundTheAnimation) {
  const AnimCase c = GetParam();
  ProbeA* win = ProbeA::Instance();
  ASSERT_NE(win, nullptr);
  WindowInfo& info = win->mutableWindowInfo();
  info.openAnimType = info.closeAnimType = c.type;
  info.animTime = 0.3f;
  // A Position animation travels between these two: y goes from -900 to 40 on opening and back to
  // -900 on closing. The other types stay at openPos while opening.
  info.defaultPos = {0, -900, 0};
  info.openPos = {0, 40, 0};
  eng::Node& node = win->GetNode();
  EXPECT_FALSE(node.activeSelf());  // created hidden
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ProbeA.InitCtrl"}));

  eng::log::LogCapture log;
  Trace().clear();
  Mgr().OpenWindow<ProbeA>();
  EXPECT_TRUE(node.activeSelf());
  EXPECT_EQ(node.localPosition(), c.startPos);
  EXPECT_FLOAT_EQ(node.localScale().x, c.startScale);
  EXPECT_FLOAT_EQ(win->canvasGroup->alpha(), c.startAlpha);
  // InitMsg runs inside the open call for all types, so a window already receives messages while
  // it is still animating in. Only OnOpen waits for the animation.
  std::vector<std::string> opened{"ProbeA.OnPreOpen", "ProbeA.InitMsg"};
  if (c.hookAtOnce) opened.push_back("ProbeA.OnOpen");
  EXPECT_EQ(Trace(), opened);
  // Custom behaves like None, opening at once, but also logs one message with this text. The other
  // types must not log it.
  EXPECT_EQ(log.Count("未实现"), c.type == OpenAnimType::Custom ? 1u : 0u);

  Frames(8);  // 0.4 s: every animation has ended
  EXPECT_EQ(Trace().back(), "ProbeA.OnOpen");
  EXPECT_EQ(node.localPosition(), info.openPos);
  EXPECT_FLOAT_EQ(node.localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(win->canvasGroup->alpha(), 1.0f);

  Trace().clear();
  Mgr().CloseWindow<ProbeA>();
  // Message handlers go before OnPreClose, so a window on its way out no longer hears messages.
  std::vector<std::string> closing{"ProbeA.ClearMsg", "ProbeA.OnPreClose"};
  if (c.hookAtOnce) closing.push_back("ProbeA.OnClose");
  EXPECT_EQ(Trace(), closing);
  // An animated close keeps the node active until the animation ends, as a hidden node could not
  // be seen fading or shrinking.
  EXPECT_EQ(node.activeSelf(), !c.hookAtOnce);
  Frames(8);
  EXPECT_EQ(Trace().back(), "ProbeA.OnClose");
  EXPECT_FALSE(node.activeSelf());
  // Closing leaves the node where its animation ended, so the final state depends on the type.
  // None and Custom have no such state to check.
  if (c.type == OpenAnimType::Position) {
    EXPECT_EQ(node.localPosition(), info.defaultPos);
  }
  if (c.type == OpenAnimType::Scale || c.type == OpenAnimType::ScaleAndAlpha) {
    EXPECT_FLOAT_EQ(node.localScale().x, 0.0f);
  }
  if (c.type == OpenAnimType::Alpha || c.type == OpenAnimType::ScaleAndAlpha) {
    EXPECT_FLOAT_EQ(win->canvasGroup->alpha(), 0.0f);
  }
}

// Each row gives type, start position, scale, alpha and whether the end hooks run at once. Alpha,
// for example, starts in place at full scale with alpha 0 and finishes later. Cases are named by
// the enumerator's number, since test names must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryType, WindowAnimTest,
    ::testing::Values(AnimCase{OpenAnimType::None, {0, 40, 0}, 1, 1, true},
                      AnimCase{OpenAnimType::Position, {0, -900, 0}, 1, 1, false},
                      AnimCase{OpenAnimType::Scale, {0, 40, 0}, 0, 1, false},
                      AnimCase{OpenAnimType::Alpha, {0, 40, 0}, 1, 0, false},
                      AnimCase{OpenAnimType::ScaleAndAlpha, {0, 40, 0}, 0, 0, false},
                      AnimCase{OpenAnimType::Custom, {0, 40, 0}, 1, 1, true}),
    [](const auto& p) { return std::to_string(static_cast<int>(p.param.type)); });

TEST_F(WindowMgrTest, AnimationsRunOnUnscaledTime) {
  ProbeA* win = ProbeA::Instance();
  win->mutableWindowInfo().openAnimType = OpenAnimType::Scale;
  eng::Time::timeScale = 0.0f;  // the game paused: windows still animate
  Mgr().OpenWindow<ProbeA>();
  Frames(8);
  // timeScale is static, so it is put back here rather than left at zero for later code.
  eng::Time::timeScale = 1.0f;
  EXPECT_EQ(Trace().back(), "ProbeA.OnOpen");
}

// The close comes after 0.1 s, before the opening has finished. It has to cancel the pending
// completion, or OnOpen would turn up after OnPreClose during the following 0.5 s.
TEST_F(WindowMgrTest, CloseDuringOpenAnimationSkipsOnOpen) {
  ProbeA* win = ProbeA::Instance();
  WindowInfo& info = win->mutableWindowInfo();
  info.openAnimType = info.closeAnimType = OpenAnimType::Scale;
  Mgr().OpenWindow<ProbeA>();
  Frames(2);
  Mgr().CloseWindow<ProbeA>();
  Frames(10);
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "ProbeA.OnOpen"), 0);
  EXPECT_EQ(Trace().back(), "ProbeA.OnClose");
  EXPECT_FALSE(win->GetNode().activeSelf());
}

// Reopens a window partway through its closing animation. The trace is cleared after the close
// call, so a late OnClose from the abandoned animation would show up in it and fail the
// comparison.
TEST_F(WindowMgrTest, OpenDuringCloseAnimationEndsOpenVisibleAndMasked) {
  ModalA* win = ModalA::Instance();
  WindowInfo& info = win->mutableWindowInfo();
  info.openAnimType = info.closeAnimType = OpenAnimType::ScaleAndAlpha;
  Mgr().OpenWindow<ModalA>();
  Frames(8);
  Mgr().CloseWindow<ModalA>();
  Frames(2);  // half faded out
  Trace().clear();
  Mgr().OpenWindow<ModalA>();
  Frames(10);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ModalA.OnPreOpen", "ModalA.InitMsg", "ModalA.OnOpen"}));  // no OnClose
  EXPECT_TRUE(win->hasOpen);
  EXPECT_TRUE(win->GetNode().activeSelf());
  EXPECT_FLOAT_EQ(win->canvasGroup->alpha(), 1.0f);  // the interrupted fade-out stopped too
  EXPECT_FLOAT_EQ(win->GetNode().localScale().x, 1.0f);
  ASSERT_NE(win->mask, nullptr);
  EXPECT_TRUE(win->mask->ItemGO()->activeSelf());
  EXPECT_EQ(win->mask->ItemGO()->GetSiblingIndex() + 1, win->GetNode().GetSiblingIndex());
  // A single entry shows that reopening did not add a second mask to the list.
  EXPECT_EQ(Mgr().maskItemViewList().size(), 1u);
}

// --- groups ---------------------------------------------------------------------------------

struct GroupCase {
  int groupA, groupB;
  bool aClosedByB;
};

class WindowGroupTest : public WindowMgrTest, public ::testing::WithParamInterface<GroupCase> {};

// The expected trace also fixes the order: the old window finishes closing, OnClose included,
// before the new one runs OnPreOpen.
TEST_P(WindowGroupTest, OpeningAWindowClosesOnlyItsOwnNonZeroGroup) {
  const GroupCase c = GetParam();
  // Instance() creates both windows hidden, so their groups are in place before either one opens.
  ProbeA::Instance()->mutableWindowInfo().group = c.groupA;
  ProbeB::Instance()->mutableWindowInfo().group = c.groupB;
  Mgr().OpenWindow<ProbeA>();
  Trace().clear();
  Mgr().OpenWindow<ProbeB>();
  EXPECT_EQ(ProbeA::Instance()->hasOpen, !c.aClosedByB);
  std::vector<std::string> expected;
  if (c.aClosedByB) expected = {"ProbeA.ClearMsg", "ProbeA.OnPreClose", "ProbeA.OnClose"};
  for (const char* h : {"ProbeB.OnPreOpen", "ProbeB.InitMsg", "ProbeB.OnOpen"}) expected.emplace_back(h);
  EXPECT_EQ(Trace(), expected);
  const std::vector<std::string> open = c.aClosedByB ? std::vector<std::string>{"ProbeB"} : std::vector<std::string>{"ProbeA", "ProbeB"};
  EXPECT_EQ(Mgr().openList(), open);
}

// Sharing group 3 closes ProbeA, while 3 against 4 does not. Zero means no group, so two windows
// of group 0 stay open together.
INSTANTIATE_TEST_SUITE_P(Groups, WindowGroupTest,
                         ::testing::Values(GroupCase{3, 3, true}, GroupCase{3, 4, false}, GroupCase{0, 0, false},
                                           GroupCase{0, 3, false}),
                         [](const auto& p) { return "A" + std::to_string(p.param.groupA) + "B" + std::to_string(p.param.groupB); });

// ProbeB is moved to group 7, outside the closed range, and alone survives. The first and last
// trace entries show that ProbeA, opened first, closes first and TipProbe closes last.
TEST_F(WindowMgrTest, CloseGroupZeroToFourClosesDefaultGroupWindowsInOpeningOrder) {
  ProbeB::Instance()->mutableWindowInfo().group = 7;
  Mgr().OpenWindow<ProbeA>();
  Mgr().OpenWindow<ProbeB>();
  Mgr().OpenWindow<TipProbe>();
  Trace().clear();
  for (int g = 0; g <= 4; ++g) Mgr().CloseGroupWindow(g);
  EXPECT_EQ(Mgr().openList(), std::vector<std::string>{"ProbeB"});
  EXPECT_EQ(Trace().front(), "ProbeA.ClearMsg");
  EXPECT_EQ(Trace().back(), "TipProbe.OnClose");
}

// --- layers, masks, close on empty ----------------------------------------------------------

TEST_F(WindowMgrTest, WindowTypeChoosesTheLayer) {
  const UIRootTwoD* root = nullptr;
  ASSERT_NE(ProbeA::Instance(), nullptr);
  // Read only after ProbeA has been made, so the test does not depend on the root existing before
  // the first window.
  root = UIRootTwoD::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ProbeA::Instance()->GetNode().parent(), root->normalCanvas);
  EXPECT_EQ(ModalA::Instance()->GetNode().parent(), root->modalCanvas);
  EXPECT_EQ(TipProbe::Instance()->GetNode().parent(), root->tipCanvas);
  EXPECT_EQ(ProbeA::Instance()->GetNode().name(), "Win_ProbeA");
}

TEST_F(WindowMgrTest, ModalWindowsEachGetAMaskDirectlyBehindAndFreeMasksAreReused) {
  Mgr().OpenWindow<ModalA>();
  Mgr().OpenWindow<ModalB>();
  ModalA* a = ModalA::Instance();
  ModalB* b = ModalB::Instance();
  ASSERT_NE(a->mask, nullptr);
  ASSERT_NE(b->mask, nullptr);
  EXPECT_NE(a->mask, b->mask);
  for (BaseWindow* w : std::initializer_list<BaseWindow*>{a, b}) {
    EXPECT_EQ(w->mask->State, UIMaskState::Use);
    EXPECT_EQ(w->mask->ItemGO()->name(), "Mask");
    EXPECT_EQ(w->mask->ItemGO()->parent(), w->GetNode().parent());
    EXPECT_EQ(w->mask->ItemGO()->GetSiblingIndex() + 1, w->GetNode().GetSiblingIndex());
  }
  EXPECT_GT(b->GetNode().GetSiblingIndex(), a->GetNode().GetSiblingIndex());  // last opened on top

  Mgr().CloseWindow<ModalA>();
  Mgr().CloseWindow<ModalB>();
  EXPECT_EQ(a->mask, nullptr);
  EXPECT_EQ(b->mask, nullptr);
  // Released masks stay in the list, hidden and marked None, ready for the next modal window.
  for (const auto& m : Mgr().maskItemViewList()) {
    EXPECT_EQ(m->State, UIMaskState::None);
    EXPECT_FALSE(m->ItemGO()->activeSelf());
  }
  Mgr().OpenWindow<ModalB>();
  EXPECT_EQ(Mgr().maskItemViewList().size(), 2u);  // reused, not made
  // The first free mask in the list is taken, whichever window held it before.
  EXPECT_EQ(b->mask, Mgr().maskItemViewList()[0].get());
}

TEST_F(WindowMgrTest, TappingTheEmptyAreaClosesLikeTheCloseButton) {
  Mgr().OpenWindow<ModalA>();
  ModalA* win = ModalA::Instance();
  eng::Node* empty = win->emptyClose.Get();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->name(), "EmptyClose");
  EXPECT_EQ(empty->GetSiblingIndex(), 0);  // behind the window's own controls
  EXPECT_EQ(empty->parent(), &win->GetNode());
  Trace().clear();
  // Click() is called on the button directly, so this covers what the button does, not whether a
  // tap at some screen point reaches it.
  empty->GetComponent<eng::Button>()->Click();
  EXPECT_FALSE(win->hasOpen);
  EXPECT_FALSE(Mgr().IsOpen("ModalA"));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ModalA.ClearMsg", "ModalA.OnPreClose", "ModalA.OnClose"}));
  EXPECT_EQ(ProbeA::Instance()->emptyClose.Get(), nullptr);  // only windows that ask for one
}

// --- failures and message handlers ----------------------------------------------------------

TEST_F(WindowMgrTest, MissingTemplateOrBehaviourIsLoggedOnceAndRemembered) {
  struct Case {
    const char* name;
    const char* creationError;
  };
  // The first name has no template at all; the second has a template but no matching window class
  // on it. Each fails with its own creation message.
  for (const Case& c : {Case{"NoSuchWindow", "无法获得窗口NoSuchWindow资源！"}, Case{"NoBehaviour", "预制上没有挂对应的脚本:NoBehaviour"}}) {
    SCOPED_TRACE(c.name);
    eng::log::LogCapture log;
    const int loads = LocalAssetMgr::Instance().templateLoads();
    EXPECT_EQ(Mgr().GetWindow(c.name), nullptr);
    Mgr().OpenWindow(c.name);
    Mgr().CloseWindow(c.name);
    EXPECT_EQ(log.Count(c.creationError), 1u);
    // Three calls look the window up, yet the creation error appears once. This second message
    // comes from the open and the close call, one each.
    EXPECT_EQ(log.Count(std::string("open window fail window is null ") + c.name), 2u);
    EXPECT_LE(LocalAssetMgr::Instance().templateLoads(), loads + 1);  // looked up once
    EXPECT_TRUE(Mgr().openList().empty());
  }
}

// Closing looks the window up, which creates it and runs InitCtrl. As it is not open, no closing
// hook follows. Opening an open window is likewise ignored and adds no second list entry.
TEST_F(WindowMgrTest, ClosingANeverOpenedWindowCreatesItHiddenAndDoesNothingElse) {
  Mgr().CloseWindow<ProbeA>();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ProbeA.InitCtrl"}));
  ASSERT_NE(ProbeA::Instance(), nullptr);
  EXPECT_FALSE(ProbeA::Instance()->GetNode().activeSelf());
  Mgr().OpenWindow<ProbeA>();
  Trace().clear();
  Mgr().OpenWindow<ProbeA>();  // already open
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(Mgr().openList().size(), 1u);
}

TEST_F(WindowMgrTest, HandlersExistExactlyWhileOpen) {
  ProbeA* win = ProbeA::Instance();
  win->mutableWindowInfo().closeAnimType = OpenAnimType::Alpha;
  Send::SendMsg(SendType::FreshGuide);
  Mgr().OpenWindow<ProbeA>();
  Send::SendMsg(SendType::FreshGuide);
  Mgr().CloseWindow<ProbeA>();
  Send::SendMsg(SendType::FreshGuide);  // still fading out, but closed
  Frames(10);
  Mgr().OpenWindow<ProbeA>();
  Mgr().CloseWindow<ProbeA>();
  Mgr().OpenWindow<ProbeA>();
  Send::SendMsg(SendType::FreshGuide);  // registered once, not once per opening
  // Of the four sends, the first comes before opening and the third during the fade-out, so
  // neither counts. The second and fourth do, giving 2; a leftover registration from an earlier
  // opening would give more.
  EXPECT_EQ(win->guides, 2);
}

TEST_F(WindowMgrTest, ASecondInterfaceRootRemovesItself) {
  UIRootTwoD& first = UIRootTwoD::Ensure();
  eng::log::LogCapture log;
  // No frame is stepped before the checks, so the extra root must have removed its node by the
  // time AddComponent returns.
  eng::Scene::Current().CreateNode("Extra").AddComponent<UIRootTwoD>();
  EXPECT_EQ(UIRootTwoD::Instance(), &first);
  EXPECT_TRUE(log.Contains(" UIRoot2D Already Awaked !!! "));
  EXPECT_EQ(eng::Scene::Current().FindByPath("Extra"), nullptr);
  EXPECT_TRUE(first.GetNode().dontDestroyOnLoad());
}

}  // namespace
}  // namespace cw
