// screen_shots: the game's main screens in a window of any size, as PNG (landscape pictures for
// docs/images, and a quick look at a layout while it is being made).
//   screen_shots OUTPUT_DIR --size WxH [--turn] [--prefix NAME] [--assets DIR]
// With --turn each shot starts the other way up (H x W) and the window is turned to W x H after
// 2.5 s, as a phone turned in the player's hands.
// Each shot starts the game on a mid-game save of its own (in memory: seven facilities built, two
// cars parked, the third car half done and a part under way), plays a few seconds at a fixed frame
// step, opens one screen as a player's tap would and captures a frame:
//   NAME-main.png  NAME-facility.png  NAME-car.png  NAME-showcase.png  NAME-settings.png
//   NAME-offline.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ADRewardType.hpp"
#include "core/LocalSave.hpp"
#include "ShotGame.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace fs = std::filesystem;

namespace {

void SaveMidGame(bool carDone) {
  for (int index = 1000; index <= 1006; ++index) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), index < 1003 ? 3 : 1);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(index), 3);
  }
  cw::LocalSave::SetInt("CAR_LEVEL_KEY", 3);
  cw::LocalSave::SetInt("PARK_POS_KEY_0", 1);
  cw::LocalSave::SetInt("PARK_POS_KEY_1", 2);
  for (int part = 1001; part <= 1008; ++part)
    cw::LocalSave::SetInt("CAR_PART_STATE_" + std::to_string(part), carDone || part <= 1004 ? 3 : 0);
}

struct Shot {
  const char* name;
  bool carDone;
  std::function<void()> open;  // after the site has settled; none: the bare main screen
};

int Take(const fs::path& file, const fs::path& assets, int width, int height, bool turn, const Shot& shot) {
  // No interstitial over the screens.
  shots::ShotGame stage({"screen_shots", assets, turn ? height : width, turn ? width : height, false});
  if (!stage.ok()) return 1;
  stage.Start([&] { SaveMidGame(shot.carDone); });
  double t = 0.0;
  bool opened = false, turned = !turn;
  while (t + shots::kStep < 5.0) {
    stage.Frame();
    t += shots::kStep;
    if (t > 2.5 && !turned) {
      turned = true;
      stage.host().Resize(width, height);
    }
    if (t > 2.0 && !opened) {
      opened = true;
      if (!shot.carDone) {
        (void)cw::player::StartFacility(1007);
        (void)cw::player::StartCarPart(1005);
      }
      if (shot.open) shot.open();
    }
  }
  const bool written = stage.Capture(file);
  stage.game().Shutdown();
  std::printf("screen_shots: wrote %s\n", file.string().c_str());
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out, assets = CW_ASSETS_DIR;
  std::string prefix = "screen";
  int width = 0, height = 0;
  bool turn = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) width = height = 0;
    } else if (arg == "--turn") {
      turn = true;
    } else if (arg == "--prefix" && i + 1 < argc) {
      prefix = argv[++i];
    } else if (arg == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (out.empty() && arg.rfind("--", 0) != 0) {
      out = arg;
    } else {
      out.clear();
      break;
    }
  }
  if (out.empty() || width < 100 || height < 100 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "usage: screen_shots OUTPUT_DIR --size WxH [--turn] [--prefix NAME] [--assets DIR]\n");
    return 2;
  }
  fs::create_directories(out);
  auto open = [](const char* name) { return [name] { cw::WindowMgr::Instance().OpenWindow(name); }; };
  const Shot shots[] = {
      {"main", false,
       [] {
         for (cw::ADRewardType type : {cw::ADRewardType::Manager, cw::ADRewardType::CarWorker, cw::ADRewardType::Resources})
           if (cw::ADRewardInfo* info = cw::ADRewardMgr::Instance().GetInfo(type)) info->Show();
       }},
      {"facility", false, open("FacilityWindow")},
      {"car", false, open("CarWindow")},
      {"showcase", true, {}},
      {"settings", false, open("SettingsWindow")},
      {"offline", false, [] { cw::AdsWindow::OpenOfflineWindow(3 * 3600); }},
  };
  int rc = 0;
  for (const Shot& shot : shots) rc |= Take(out / (prefix + "-" + shot.name + ".png"), assets, width, height, turn, shot);
  return rc;
}
