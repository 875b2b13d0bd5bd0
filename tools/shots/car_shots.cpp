// car_shots: draws the car's screens at phone size and writes them as PNG, for docs/images.
//   car_shots OUTPUT_DIR [--assets DIR]
// Each shot starts the game on a save of its own (in memory), plays a few seconds in a 540 x 960
// window with a fixed frame step and captures one frame:
//   car-half-built.png   the first car with four parts done and the fifth half delivered
//   showcase.png         the finished car on the showcase's turntable
//   car-to-parking.png   the camera following the finished car down to its parking place
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/BuildData.hpp"
#include "core/LocalSave.hpp"
#include "ShotGame.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace fs = std::filesystem;

namespace {

void SaveSite(int level) {
  cw::LocalSave::SetInt("CAR_LEVEL_KEY", level);
  // Every facility built, so each part may start.
  for (int index = 1000; index <= 1011; ++index) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), 1);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(index), 3);
  }
}

// Plays the car from its first part through the game's own calls: `done` parts delivered in
// full, then the next one started and `share` of it delivered.
void BuildCar(int done, float share) {
  cw::CarMgr& cars = cw::CarMgr::Instance();
  const auto& parts = cars.CarPartDataList();
  for (int i = 0; i < static_cast<int>(parts.size()) && i <= done; ++i) {
    cw::CarPartData* part = parts[static_cast<std::size_t>(i)];
    if (!part->StartBuild(true)) return;
    for (const auto& [currency, record] : part->BuildDataDic()) {
      const int want = i < done ? record->CostCount() : static_cast<int>(static_cast<float>(record->CostCount()) * share);
      if (want > 0) part->AddCurrency(currency, want);
    }
  }
}

int Shot(const fs::path& file, const fs::path& assets, const std::function<void()>& save, double seconds,
         const std::function<void(double)>& during = {}) {
  shots::ShotGame stage({"car_shots", assets, 540, 960});
  if (!stage.ok()) return 1;
  stage.Start(save);
  double t = 0.0;
  while (t + shots::kStep < seconds) {
    stage.Frame();
    t += shots::kStep;
    if (during) during(t);
  }
  const bool written = stage.Capture(file);
  stage.game().Shutdown();
  std::printf("car_shots: wrote %s\n", file.string().c_str());
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: car_shots OUTPUT_DIR [--assets DIR]\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::path assets = CW_ASSETS_DIR;
  if (argc >= 4 && std::string(argv[2]) == "--assets") assets = argv[3];
  fs::create_directories(out);

  int rc = 0;
  bool delivered = false;
  rc |= Shot(out / "car-half-built.png", assets, [] { SaveSite(1); }, 4.0, [&](double t) {
    if (t > 1.5 && !delivered) {
      delivered = true;
      BuildCar(4, 0.5f);
    }
  });
  bool built = false;
  rc |= Shot(out / "showcase.png", assets, [] { SaveSite(1); }, 4.0, [&](double t) {
    if (t > 1.5 && !built) {
      built = true;
      BuildCar(8, 0.0f);
    }
  });
  bool pressed = false;
  built = false;
  rc |= Shot(out / "car-to-parking.png", assets, [] {
    SaveSite(2);
    cw::LocalSave::SetInt("PARK_POS_KEY_0", 1);
  }, 7.3, [&](double t) {
    if (t > 1.5 && !built) {
      built = true;
      BuildCar(8, 0.0f);
    }
    if (t > 4.0 && !pressed) {
      pressed = true;
      if (auto* w = dynamic_cast<cw::GameOverWindow*>(cw::WindowMgr::Instance().GetWindow("GameOverWindow"))) w->OnClickNext();
    }
  });
  return rc;
}
