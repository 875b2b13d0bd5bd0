// The multisampling policy: on by default, off on software rasterisers, and an explicit setting
// wins either way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

TEST(MultisamplingTest, SoftwareRenderersAreRecognisedByName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"Adreno (TM) 640", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

// Under xvfb-run the renderer is Mesa's llvmpipe: auto leaves multisampling off there, on keeps it.
TEST(MultisamplingTest, AutoFollowsTheRendererAndAnExplicitSettingWins) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "needs an X display (xvfb-run)";
  const struct {
    Multisampling policy;
    bool multisampled;
    bool autoPolicy;
  } cases[] = {{Multisampling::Auto, false, true}, {Multisampling::Off, false, false}, {Multisampling::On, true, false}};
  for (const auto& c : cases) {
    WindowHost host;
    WindowConfig config;
    config.width = 90;
    config.height = 160;
    config.visible = false;
    config.multisampling = c.policy;
    ASSERT_TRUE(host.Open(config)) << host.error();
    const bool expected = c.autoPolicy ? !IsSoftwareRenderer(host.renderer()) : c.multisampled;
    EXPECT_EQ(host.samples() > 0, expected) << static_cast<int>(c.policy) << " on " << host.renderer();
  }
}

}  // namespace
}  // namespace eng
