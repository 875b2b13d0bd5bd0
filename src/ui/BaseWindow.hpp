#pragma once
// The behaviour on every window root: its settings, open state and the hooks the window manager
// calls while opening and closing it.
#include <glm/glm.hpp>

#include <string>

#include "platform/scene/Component.hpp"

namespace cw {

enum class WindowType : std::int32_t { Normal = 0, Modal = 1, Tips = 2, System = 3 };
enum class OpenAnimType : std::int32_t { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };

/// Settings of a window template, set by the interface designer (prefab fields of the window's
/// component: windowType, openAnimType, closeAnimType, animTime, closeOnEmpty, mask, defaultPos,
/// openPos, group).
struct WindowInfo {
  WindowType windowType = WindowType::Normal;
  OpenAnimType openAnimType = OpenAnimType::None;
  OpenAnimType closeAnimType = OpenAnimType::None;
  float animTime = 0.3f;  // seconds
  bool closeOnEmpty = false;
  bool mask = false;
  glm::vec3 defaultPos{0.0f};
  glm::vec3 openPos{0.0f};
  int group = 0;  // windows sharing a group other than 0 exclude each other
};

/// Base of every window. Concrete windows override the hooks they need. Open and close run
/// without animation or dimming mask for now: the hooks run in their final order at once.
class BaseWindow : public eng::Behaviour {
 public:
  WindowInfo windowInfo;
  bool hasOpen = false;

  /// Hooks, in the order the manager calls them.
  virtual void InitCtrl() {}
  virtual void DestroyUI() {}
  virtual void OnPreOpen() {}
  virtual void OnOpen() {}
  virtual void OnPreClose() {}
  /// Hides the window node; overrides call the base.
  virtual void OnClose();
  virtual void InitMsg() {}
  virtual void ClearMsg() {}
  virtual void InitBtn() {}
  /// Closes this window through the manager, by its class name.
  virtual void CloseWindow();

  /// The window's class name ("LoadingWindow").
  virtual std::string_view WindowName() const = 0;

  void DoOpen();
  void DoClose(bool needPlay);

  /// Creation hook: InitCtrl once.
  void Awake() override { InitCtrl(); }
  void Load(eng::PrefabFields& fields) override;
};

/// CRTP base that names the window after its class and supplies the component plumbing.
template <class T>
class BaseWindowWrapper : public BaseWindow {
 public:
  std::string_view WindowName() const override;
  std::string_view TypeName() const override { return WindowName(); }
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

}  // namespace cw

#include "core/ClassName.hpp"

template <class T>
std::string_view cw::BaseWindowWrapper<T>::WindowName() const {
  return ClassName<T>();
}
