// The game's window keeps its memory within budget: what it gave the driver for textures, what it
// still holds of them on the CPU, and the font files it keeps. All three are the game's own
// figures, the same on every run (the driver's and the window system's memory vary, and are
// measured by tools/window_memory.py instead).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MemorySession.hpp"
#include "game/GameSession.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/gfx/Texture.hpp"
#include "platform/log/Log.hpp"
#include "platform/window/WindowHost.hpp"
#include "ui/FacilityWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The interface atlas (3.7 MiB: 56 sprites on one packed page) and a glyph page per style (1 MiB
// each). A page doubled, or a third glyph page, passes it.
constexpr std::size_t kTextureBudget = 7 * kMiB;
// Once drawn, the driver holds the only copy of every texture but the 1-pixel white one.
constexpr std::size_t kCpuTextureBudget = 64 << 10;
// DejaVu Sans and DejaVu Sans Bold (1.4 MiB together); the 5 MB CJK fallback is only read when
// a text needs it, and no file is held twice.
constexpr std::size_t kEnglishFontBudget = 2 * kMiB;

TEST(WindowMemoryTest, TexturesAndFontsOfAPlayedWindowStayWithinBudget) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display (xvfb-run)";
  eng::log::SetStderrEnabled(false);
  eng::WindowHost host;
  eng::WindowConfig window;
  window.width = 540;
  window.height = 960;
  window.visible = false;
  ASSERT_TRUE(host.Open(window)) << host.error();

  cw::SessionConfig c = cwtest::MemorySession("window");
  c.language = "en";
  auto session = std::make_unique<cw::GameSession>(c);
  ASSERT_TRUE(session->Start());
  host.SetFrameSink(*session);
  eng::RunLimits run;
  run.frames = 180;
  run.fixedStep = 1.0f / 60.0f;
  host.Run(run);  // the main screen, its texts and icons drawn
  cw::WindowMgr::Instance().OpenWindow<cw::FacilityWindow>();
  for (int i = 0; i < 60; ++i) host.Frame(1.0f / 60.0f);  // a window with many more texts

  std::printf("textures: %zu KiB given to the driver, %zu KiB on the CPU; font files: %zu KiB\n", eng::Texture::GpuBytes() >> 10,
              eng::Texture::CpuBytes() >> 10, eng::Font::HeldFileBytes() >> 10);
  EXPECT_GT(eng::SpriteLibrary::TextureBytes(), 0u);
  EXPECT_GE(eng::Texture::GpuBytes(), eng::SpriteLibrary::TextureBytes());
  EXPECT_LE(eng::Texture::GpuBytes(), kTextureBudget);
  EXPECT_LE(eng::Texture::CpuBytes(), kCpuTextureBudget);
  EXPECT_GT(eng::Font::HeldFileBytes(), 0u);
  EXPECT_LE(eng::Font::HeldFileBytes(), kEnglishFontBudget);
  session->Shutdown();
  eng::log::SetStderrEnabled(true);
}

}  // namespace
