// panel_shots: the debug panel over a busy site at phone size, as PNG for docs/images.
//   panel_shots OUTPUT_DIR [--assets DIR]
// The game starts on a save of its own (in memory) with every facility built to level 3, starts
// an upgrade and a car part, plays with the debug tools on in a 540 x 960 window at a fixed frame
// step, presses a few of the panel's buttons as a developer would, and captures two frames:
//   debug-panel.png        the panel's top: time controls, frame times, commands, builds, workers
//   debug-panel-lists.png  the same panel scrolled down to the bus messages and the save keys
#include <imgui.h>
#include <imgui_internal.h>  // scrolling another window by name

#include <cstdio>
#include <filesystem>
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "debug/DebugTools.hpp"
#include "debug/ImGuiOverlay.hpp"
#include "ShotGame.hpp"
#include "player/PlayerOps.hpp"

namespace fs = std::filesystem;

namespace {

using shots::kStep;
constexpr const char* kPanelWindow = "Carworks debug  (F1 hides)";

void SaveBusySite() {
  for (int index = 1000; index <= 1009; ++index) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), 3);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(index), 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: panel_shots OUTPUT_DIR [--assets DIR]\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::path assets = CW_ASSETS_DIR;
  if (argc >= 4 && std::string(argv[2]) == "--assets") assets = argv[3];
  fs::create_directories(out);

  // No interstitial over the site while the shots are taken.
  shots::ShotGame stage({"panel_shots", assets, 540, 960, false});
  if (!stage.ok()) return 1;
  stage.Start(SaveBusySite);
  cw::GameSession& game = stage.game();
  eng::WindowHost& host = stage.host();
  cw::panel::DebugTools tools(game, game, {});
  cw::panel::ImGuiOverlay overlay([&tools] { tools.panel().Build(); });
  host.SetFrameSink(tools.frames());
  host.SetOverlay(&overlay);

  double t = 0.0;
  bool started = false, pressed = false;
  auto play = [&](double until) {
    while (t + kStep < until) {
      host.Frame(kStep);
      t += kStep;
      if (t > 1.5 && !started) {
        started = true;
        cw::player::StartFacility(1003);
        cw::player::StartCarPart(cw::CarMgr::Instance().CarPartDataList().front()->CarIndex());
      }
      if (t > 9.0 && !pressed) {
        pressed = true;
        cw::panel::CommandArgs args;
        args.facility = 1001;
        args.count = 10;
        tools.actions().Run(cw::panel::Command::AddStock, args);
        tools.actions().Run(cw::panel::Command::CheatRewardAdReady, args);
      }
    }
  };
  int rc = 0;
  play(12.0);
  const fs::path top = out / "debug-panel.png";
  host.Frame(kStep, &top);
  t += kStep;
  rc |= fs::exists(top) ? 0 : 1;
  // Down to the lists: the scroll is applied at the panel's next frame.
  if (ImGuiWindow* panel = ImGui::FindWindowByName(kPanelWindow)) ImGui::SetScrollY(panel, 10000.0f);
  play(t + 4 * kStep);
  const fs::path lists = out / "debug-panel-lists.png";
  host.Frame(kStep, &lists);
  rc |= fs::exists(lists) ? 0 : 1;
  host.SetOverlay(nullptr);
  game.Shutdown();
  std::printf("panel_shots: wrote %s and %s\n", top.string().c_str(), lists.string().c_str());
  return rc;
}
