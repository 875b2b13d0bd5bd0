// The default window must fit the desktop on a high-density screen too. The screen's density is
// set the way desktops publish it (Xft.dpi in the root window's resources) before the window
// system starts, through the X library the window system already loaded.
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/camera/Camera.hpp"
#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

struct X11 {
  using Open = void* (*)(const char*);
  using Root = unsigned long (*)(void*);
  using Atom = unsigned long (*)(void*, const char*, int);
  using Change = int (*)(void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int);
  using Delete = int (*)(void*, unsigned long, unsigned long);
  using Sync = int (*)(void*, int);
  using Close = int (*)(void*);
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  void* display = nullptr;
  template <class F>
  F Fn(const char* name) const {
    return reinterpret_cast<F>(dlsym(lib, name));
  }
};

TEST(WindowFitTest, DefaultPortraitWindowFitsTheDesktopAtDoubleDensity) {
  const char* d = std::getenv("DISPLAY");
  X11 x;
  if (!d || !*d || !x.lib) GTEST_SKIP() << "needs an X display (xvfb-run)";
  x.display = x.Fn<X11::Open>("XOpenDisplay")(nullptr);
  if (!x.display) GTEST_SKIP() << "X display cannot be opened";
  // This connection stays open for the whole test, so the server keeps the property.
  const unsigned long root = x.Fn<X11::Root>("XDefaultRootWindow")(x.display);
  const unsigned long rm = x.Fn<X11::Atom>("XInternAtom")(x.display, "RESOURCE_MANAGER", 0);
  const char resources[] = "Xft.dpi:\t192\n";
  constexpr unsigned long kString = 31;  // XA_STRING
  x.Fn<X11::Change>("XChangeProperty")(x.display, root, rm, kString, 8, 0, reinterpret_cast<const unsigned char*>(resources),
                                       static_cast<int>(std::strlen(resources)));
  x.Fn<X11::Sync>("XSync")(x.display, 0);
  // Whatever ends the test (a skip, a failed assertion), the density goes back before it returns.
  struct Restore {
    const X11& x;
    unsigned long root, rm;
    ~Restore() {
      x.Fn<X11::Delete>("XDeleteProperty")(x.display, root, rm);
      x.Fn<X11::Close>("XCloseDisplay")(x.display);
    }
  } restore{x, root, rm};

  {
    WindowHost host;
    WindowConfig c;
    c.visible = false;
    c.samples = 0;
    ASSERT_TRUE(host.Open(c)) << host.error();
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(glfwGetPrimaryMonitor(), &sx, &sy);
    int ax = 0, ay = 0, aw = 0, ah = 0;
    glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
    if (sy < 1.5f) {
      GTEST_SKIP() << "the window system ignored the density";
    } else {
      EXPECT_LE(Screen::height, ah);
      EXPECT_LE(Screen::width, aw);
      EXPECT_NEAR(static_cast<float>(Screen::width) / static_cast<float>(Screen::height), 9.0f / 16.0f, 0.01f);
    }
  }
}

}  // namespace
}  // namespace eng
