#include "sim/SimGame.hpp"

#include <cstdlib>
#include <system_error>

#include "core/Launch.hpp"
#include "core/LocalSave.hpp"
#include "game/LayerHooks.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "services/SDKBundle.hpp"

namespace fs = std::filesystem;

namespace cw {

SimGame::~SimGame() { Stop(); }

bool SimGame::Start(const SimGameSetup& setup, std::string* error) {
  std::error_code ec;
  if (!setup.workDir.empty()) {
    dir_ = fs::path(setup.workDir) / "data";
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_, ec);
  } else {
    std::string pattern = (fs::temp_directory_path() / "carworks-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      *error = "cannot create a working directory";
      return false;
    }
    dir_ = pattern;
    temporary_ = true;
  }
  // Continuing a real game plays its future on a copy, so the player's own save stays as it was.
  if (!setup.continueFrom.empty()) {
    const fs::path saved = fs::path(setup.continueFrom) / LocalSave::kFileName;
    if (!fs::exists(saved)) {
      *error = "no save store in " + setup.continueFrom;
      return false;
    }
    fs::copy_file(saved, dir_ / LocalSave::kFileName, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + saved.string() + ": " + ec.message();
      return false;
    }
  }

  // The headless game's start, with the clock under the run's control.
  eng::log::SetStderrEnabled(false);
  eng::log::OpenFile(dir_);
  if (!LocalSave::Open(dir_ / LocalSave::kFileName)) {
    *error = "cannot open the save store in " + dir_.string();
    return false;
  }
  SDKBundle::SetDataDir(dir_);
  AdSettings::available = true;
  if (!setup.assets.empty()) eng::AssetRoot::SetRoot(setup.assets);
  eng::Random::Seed(setup.seed);
  eng::WallClock::SetSource([this] { return kSimClockStart + away_ + eng::Time::unscaledTime; });
  RegisterLayerHooks();
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  host_.emplace(kSimFrameSeconds);
  return true;
}

void SimGame::Away(double seconds) {
  host_->Focus(false);
  host_->Pause(true);
  away_ += seconds;
  host_->Pause(false);
  host_->Focus(true);
}

double SimGame::Now() const { return eng::Time::time + away_; }

void SimGame::Stop() {
  if (host_) {
    host_->Quit();
    host_.reset();
    LocalSave::Close();
    eng::log::CloseFile();
    eng::WallClock::SetSource({});
  }
  if (temporary_) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    temporary_ = false;
  }
}

}  // namespace cw
