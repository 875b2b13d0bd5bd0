#pragma once
// The behaviour on every window root: its settings, open state, open and close animations, its
// dimming mask and close-on-empty area, and the hooks the window manager calls while opening and
// closing it.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/scene/Component.hpp"
#include "platform/scene/Object.hpp"
#include "platform/tween/Tween.hpp"

namespace eng {
class Button;
class CanvasGroup;
class Node;
}  // namespace eng

namespace cw {

class MaskItemView;

/// Selects the interface layer (canvas) a window lives on.
enum class WindowType : std::int32_t { Normal = 0, Modal = 1, Tips = 2, System = 3 };
/// How a window appears and disappears (the same set serves opening and closing).
enum class OpenAnimType : std::int32_t { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };

/// Settings of a window template, set by the interface designer. Prefab fields of the window's
/// component: windowType, openAnimType, closeAnimType (integers), animTime, closeOnEmpty, mask,
/// defaultPos, openPos, group.
struct WindowInfo {
  WindowType windowType = WindowType::Normal;
  OpenAnimType openAnimType = OpenAnimType::None;
  OpenAnimType closeAnimType = OpenAnimType::None;
  /// Length of the open and close animations, seconds of unscaled time (>= 0; 0 ends in the
  /// first frame).
  float animTime = 0.3f;
  /// A tap on the empty area around the window closes it.
  bool closeOnEmpty = false;
  /// The window gets the shared dimming mask behind it.
  bool mask = false;
  /// Local positions when hidden and when shown (reference pixels), used by `Position`.
  glm::vec3 defaultPos{0.0f};
  glm::vec3 openPos{0.0f};
  /// Windows sharing a group other than 0 exclude each other.
  int group = 0;
};

/// Base of every window. Concrete windows derive BaseWindowWrapper<T> and override the hooks they
/// need. Hook order: creation (once) AddClose, InitCtrl; each open OnPreOpen, InitMsg, node shown,
/// open animation, OnOpen, mask; each close ClearMsg, OnPreClose, close animation, OnClose.
class BaseWindow : public eng::Behaviour {
 public:
  BaseWindow() = default;
  BaseWindow(const BaseWindow& other);
  ~BaseWindow() override;

  /// The close-on-empty button node, once AddClose made it.
  eng::Weak<eng::Node> emptyClose;
  /// The dimming mask held while open (modal windows), or null.
  MaskItemView* mask = nullptr;
  bool hasOpen = false;
  /// The running open or close tween (inactive when none runs).
  eng::Tween tweener;
  /// The window node's transparency group (added at creation when the template has none).
  eng::CanvasGroup* canvasGroup = nullptr;

  const WindowInfo& windowInfo() const { return m_windowInfo; }
  WindowInfo& mutableWindowInfo() { return m_windowInfo; }

  // --- hooks, in slot order (empty in the base unless stated) --------------------------------
  /// Finds child controls; called once, at creation.
  virtual void InitCtrl() {}
  virtual void DestroyUI() {}
  /// Before the window becomes visible.
  virtual void OnPreOpen() {}
  /// After the open animation (or at once without one).
  virtual void OnOpen() {}
  /// Before the close animation.
  virtual void OnPreClose() {}
  /// After the close animation (or at once): releases the mask and hides the node. Overrides call
  /// the base.
  virtual void OnClose();
  /// Registers message handlers and control listeners (each open).
  virtual void InitMsg() {}
  /// Unregisters what InitMsg registered (each close).
  virtual void ClearMsg() {}
  virtual void InitBtn() {}
  /// Closes this window through the manager, by its class name.
  virtual void CloseWindow();
  /// The control a back press presses (the window's close or "no" button), or null when going
  /// back must not close this window. Only a button the player could press now counts.
  virtual eng::Button* BackButton() { return nullptr; }

  /// The window's class name ("MainWindow"); its template is "ui/Win_" + name.
  virtual std::string_view WindowName() const = 0;

  /// Creation hook, run once by the window manager right after the copy is made (the node is
  /// still hidden): AddClose, InitCtrl, then the transparency group is taken. Later calls do
  /// nothing.
  void Create();
  /// Opens: no-op when open. Otherwise resets placement, runs OnPreOpen and InitMsg, shows the
  /// node, plays the open animation and takes the mask.
  void DoOpen();
  /// Closes: no-op when closed. Otherwise ClearMsg, OnPreClose, then the close animation
  /// (`needPlay`) or OnClose at once.
  void DoClose(bool needPlay);

  void Load(eng::PrefabFields& fields) override;
  void OnDestroy() override;

 private:
  void AddClose();
  void ResetWindow();
  void PlayOpenAnim();
  void PlayCloseAnim();
  void PlayAnim(OpenAnimType type, bool opening);
  void AddMask();
  void StopTweens();
  void SetAlpha(float alpha);

  WindowInfo m_windowInfo;
  /// The untracked transparency tween of ScaleAndAlpha; stopped with the tracked one so a window
  /// reopened during its close never keeps fading out.
  eng::Tween alphaTweener_;
  bool created_ = false;
};

/// The base every concrete window derives with its own class: names the window after the class,
/// supplies the component plumbing and `Instance()`, the way other code reaches the window.
template <class T>
class BaseWindowWrapper : public BaseWindow {
 public:
  /// The window, created hidden on first use through WindowMgr::GetWindow; null when its
  /// template is missing or carries another behaviour.
  static T* Instance();

  std::string_view WindowName() const override;
  std::string_view TypeName() const override { return WindowName(); }
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }

 private:
  static inline eng::Weak<T> instance_;
};

}  // namespace cw

#include "core/ClassName.hpp"
#include "ui/WindowMgr.hpp"

template <class T>
std::string_view cw::BaseWindowWrapper<T>::WindowName() const {
  return ClassName<T>();
}

template <class T>
T* cw::BaseWindowWrapper<T>::Instance() {
  if (T* t = instance_.Get()) return t;
  instance_ = dynamic_cast<T*>(WindowMgr::Instance().GetWindow(ClassName<T>()));
  return instance_.Get();
}
