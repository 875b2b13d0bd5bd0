// Renders the fixture scene and interface in a real window (CI runs the suite under Xvfb) and
// checks pixels that only come out right when the drawing is right.
#include <gtest/gtest.h>

#include <memory>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/gfx/Gl.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/gfx/Texture.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

std::unique_ptr<WindowHost> host;

class RenderPixelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host = std::make_unique<WindowHost>();
    WindowConfig c;
    c.width = 360;
    c.height = 640;
    c.samples = 0;  // exact colours at edges-free sample points
    if (!host->Open(c)) host.reset();
  }
  static void TearDownTestSuite() { host.reset(); }

  void SetUp() override {
    if (!host) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
    AssetRoot::SetRoot(CW_ASSETS_DIR);
    RegisterBuiltinComponents();
    Scene::Reset();
    PointerRouter::Reset();
  }

  Node& Load(const char* asset) {
    PrefabReport report;
    auto t = PrefabLoader::FromAsset(asset, report);
    EXPECT_TRUE(t && report.clean()) << asset;
    return Scene::Current().Instantiate(*t, nullptr);
  }
  Bitmap Render() {
    Renderer::Get().RenderFrame();
    Bitmap b;
    EXPECT_TRUE(Renderer::Get().ReadBackBuffer(b));
    EXPECT_EQ(b.width, Screen::width);
    return b;
  }
  // Pixel at screen coordinates (bottom-left origin).
  static glm::ivec3 At(const Bitmap& b, glm::vec2 p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, b.width - 1);
    const int y = std::clamp(b.height - 1 - static_cast<int>(p.y), 0, b.height - 1);
    const auto* px = b.At(x, y);
    return {px[0], px[1], px[2]};
  }
  static glm::vec2 Inside(const RectTransform& rt, float fx, float fy) {
    const auto& c = rt.screenCorners();
    return glm::mix(glm::mix(c[0], c[3], fx), glm::mix(c[1], c[2], fx), fy);
  }
  static bool Near(glm::ivec3 a, glm::ivec3 b, int tol = 6) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(tol))); }
};

TEST_F(RenderPixelsTest, SceneMeshesAreLitInTheirColourAndOverlaysFloatAboveThem) {
  Load("Prefab/Fixture/Site");
  const Bitmap b = Render();
  // The red marker box stands at the origin, where the camera looks.
  const glm::ivec3 marker = At(b, Camera::Main()->WorldToScreenPoint({0.5f, 0.0f, -0.3f}));
  EXPECT_GT(marker.x, 120);
  EXPECT_GT(marker.x, marker.y * 2) << marker.y;
  EXPECT_GT(marker.x, marker.z * 2);
  // Lit faces differ: the sun comes from one side, so the box's two visible sides are not equal.
  const glm::ivec3 left = At(b, Camera::Main()->WorldToScreenPoint({-0.2f, 0.0f, -0.81f}));
  const glm::ivec3 right = At(b, Camera::Main()->WorldToScreenPoint({-0.81f, 0.0f, -0.2f}));
  EXPECT_GT(std::abs(left.x - right.x), 10) << left.x << " vs " << right.x;
  // The ground is the concrete colour, darkened or brightened by light only.
  const glm::ivec3 ground = At(b, {8, 8});
  EXPECT_NEAR(ground.x, ground.y, 20);
  EXPECT_GT(ground.x, 150);
  // The world-space overlay's cream panel floats over the press.
  auto* overlay = Scene::Current().FindByPath("FixtureSite/BuildUI")->GetComponent<RectTransform>();
  const glm::ivec3 panel = At(b, Inside(*overlay, 0.5f, 0.9f));
  EXPECT_TRUE(Near(panel, {0xFF, 0xF8, 0xEC}, 10)) << panel.x << "," << panel.y << "," << panel.z;
}

TEST_F(RenderPixelsTest, PlayingEffectsAreSimulatedWhenDrawnAndStopDrawingWhenDisabled) {
  Node& camNode = Scene::Current().CreateNode("Cam");
  camNode.SetPosition({0, 0, -10});
  auto& cam = camNode.AddComponent<Camera>();
  cam.orthographicSize = 2.0f;
  cam.background = {0, 0, 0, 1};
  cam.SetMain();
  Node& fx = Scene::Current().CreateNode("Sparks");
  auto& ps = fx.AddComponent<ParticleSystem>();
  ps.shape = ParticleShape::Point;
  ps.speed = 0.0f;
  ps.rate = 0.0f;
  ps.bursts = {{0.0f, 20}};
  ps.size = ps.endSize = 1.5f;
  ps.color = ps.endColor = {1, 1, 0, 1};
  ps.lifetime = 5.0f;
  ps.loop = true;
  ps.Play(false);
  FrameDriver::Step(1.0f / 60);
  const glm::vec2 mid(Screen::width / 2.0f, Screen::height / 2.0f);
  const glm::ivec3 lit = At(Render(), mid);
  EXPECT_GT(lit.x, 150);
  EXPECT_GT(lit.y, 150);
  EXPECT_LT(lit.z, 80);
  fx.SetActive(false);
  EXPECT_TRUE(Near(At(Render(), mid), {0, 0, 0}, 4));
}

TEST_F(RenderPixelsTest, FixtureInterfaceShowsItsFillsAndButtonCaption) {
  Node& ui = Load("ui/Fixture/Interface");
  const Bitmap b = Render();
  const auto rect = [&](const char* path) -> const RectTransform& {
    Node* n = ui.Find(path);
    EXPECT_NE(n, nullptr) << path;
    return *n->GetComponent<RectTransform>();
  };

  // The fill bar at 50 %: green on its left half, the dark track on its right half.
  const RectTransform& fill = rect("Panel/Bar/fill");
  const glm::ivec3 filled = At(b, Inside(fill, 0.2f, 0.5f));
  const glm::ivec3 empty = At(b, Inside(fill, 0.8f, 0.5f));
  EXPECT_TRUE(Near(filled, {0x14, 0xC8, 0x19}, 8)) << filled.x << "," << filled.y << "," << filled.z;
  EXPECT_LT(empty.y, 120);

  // The radial timer at 75 % from the top, clockwise: only the top-left quarter shows the track.
  const RectTransform& timer = rect("Panel/Timer/fill");
  EXPECT_TRUE(Near(At(b, Inside(timer, 0.75f, 0.75f)), {0xFF, 0xBF, 0x4C}));
  EXPECT_TRUE(Near(At(b, Inside(timer, 0.25f, 0.25f)), {0xFF, 0xBF, 0x4C}));
  EXPECT_TRUE(Near(At(b, Inside(timer, 0.3f, 0.7f)), {0x2B, 0x2D, 0x42}));

  // The button: green face with white caption pixels inside its rectangle.
  const RectTransform& button = rect("Panel/build button");
  int white = 0, green = 0;
  for (float fx = 0.1f; fx < 0.9f; fx += 0.01f)
    for (float fy = 0.3f; fy < 0.7f; fy += 0.02f) {
      const glm::ivec3 p = At(b, Inside(button, fx, fy));
      white += p.x > 225 && p.y > 225 && p.z > 225;
      green += Near(p, {0x14, 0xC8, 0x19}, 12);
    }
  EXPECT_GT(white, 40);
  EXPECT_GT(green, 400);

  // Icons come from the atlas: the glass point's sand is where its sprite has it.
  const glm::ivec3 sand = At(b, Inside(rect("Panel/Icons/MGlassPoint"), 0.5f, 0.2f));
  EXPECT_TRUE(Near(sand, {0xF2, 0xC1, 0x4E}, 12)) << sand.x << "," << sand.y << "," << sand.z;
}

TEST_F(RenderPixelsTest, LayersSiblingOrderAndGroupAlphaDecideWhatShows) {
  const auto fullImage = [](Node& parent, const char* name, glm::vec4 color) -> Node& {
    Node& n = parent.AddChild(name);
    auto& rt = n.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    n.AddComponent<Image>().color = color;
    return n;
  };
  Node& modal = Scene::Current().CreateNode("Modal");
  modal.AddComponent<Canvas>().layer = UiLayer::Modal;
  Node& normal = Scene::Current().CreateNode("Normal");
  normal.AddComponent<Canvas>();
  Node& blue = fullImage(modal, "Blue", {0, 0, 1, 1});
  fullImage(normal, "Red", {1, 0, 0, 1});
  const glm::vec2 mid(Screen::width / 2.0f, Screen::height / 2.0f);
  EXPECT_TRUE(Near(At(Render(), mid), {0, 0, 255}, 2));

  Node& green = fullImage(modal, "Green", {0, 1, 0, 1});
  EXPECT_TRUE(Near(At(Render(), mid), {0, 255, 0}, 2));
  blue.SetAsLastSibling();
  EXPECT_TRUE(Near(At(Render(), mid), {0, 0, 255}, 2));

  // Half transparent modal layer over red: an even mix.
  green.SetActive(false);
  modal.AddComponent<CanvasGroup>().SetAlpha(0.5f);
  EXPECT_TRUE(Near(At(Render(), mid), {128, 0, 128}, 3));
}

// Once drawn, the atlas pages and glyph pages are held by the driver alone. A new context (the
// page's WebGL context lost and restored) must draw the same picture from the asset files and
// the fonts, and glyphs first needed after the upload (patched in) must sit where a fresh
// rasterisation puts them.
TEST_F(RenderPixelsTest, ANewContextDrawsTheSamePictureFromFilesOnceTheCpuCopiesAreGone) {
  Node& ui = Load("ui/Fixture/Interface");
  Render();
  const Sprite* icon = SpriteLibrary::Get("UI", "MGlassPoint");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->page->deferred());
  EXPECT_TRUE(Font::Get(FontStyle::Regular).texture().deferred());
  EXPECT_GE(Texture::GpuBytes(), static_cast<std::size_t>(icon->page->size().x) * static_cast<std::size_t>(icon->page->size().y) * 4);

  // Characters no text of the fixture had: rasterised now, uploaded as patches.
  Node& label = ui.AddChild("late text");
  auto& rt = label.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 0.2f};
  rt.sizeDelta = {0, 0};
  auto& text = label.AddComponent<Text>();
  text.SetText("Qz@%&#jkWv 0123456789");
  text.SetFontSize(40.0f);
  text.color = {1, 1, 1, 1};
  const Bitmap patched = Render();

  gl::EndContext();  // as the web host does on context loss; every GL object is then made again
  gl::BeginNewContext();
  const Bitmap remade = Render();
  ASSERT_EQ(patched.pixels.size(), remade.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < patched.pixels.size(); ++i) differing += patched.pixels[i] != remade.pixels[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(icon->page->deferred());
  EXPECT_TRUE(Font::Get(FontStyle::Regular).texture().deferred());
}

TEST_F(RenderPixelsTest, ScreenshotsAreTheBackBufferAsPng) {
  Load("ui/Fixture/Interface");
  Renderer::Get().RenderFrame();
  const cwtest::TempDir dir("render");
  const auto file = dir / "shot.png";
  ASSERT_TRUE(Renderer::Get().SaveScreenshot(file));
  auto png = Bitmap::LoadPng(file);
  ASSERT_TRUE(png);
  Bitmap direct;
  Renderer::Get().ReadBackBuffer(direct);
  EXPECT_EQ(png->width, Screen::width);
  EXPECT_EQ(png->pixels, direct.pixels);
}

}  // namespace
}  // namespace eng
