#include "sim/SimGame.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/LocalSave.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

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
    // The process id in the name lets a later run remove it if this one is killed.
    std::string pattern = (fs::temp_directory_path() / ("carworks-sim-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      *error = "cannot create a working directory";
      return false;
    }
    dir_ = pattern;
    temporary_ = true;
  }
  // Continuing a real game plays its future on a copy, so the player's own save stays as it was.
  if (!setup.continueFrom.empty()) {
    if (!continueLock_.Acquire(setup.continueFrom, DataFolderLock::Mode::Shared, error)) return false;
    const fs::path saved = fs::path(setup.continueFrom) / LocalSave::kFileName;
    if (!fs::exists(saved)) {
      *error = "no save store in " + setup.continueFrom;
      return false;
    }
    // With its log: a game killed before it could fold the log back keeps its last commits there.
    for (const char* suffix : {"", "-wal"}) {
      const fs::path from = saved.string() + suffix;
      if (*suffix && !fs::exists(from, ec)) continue;
      fs::copy_file(from, dir_ / (std::string(LocalSave::kFileName) + suffix), fs::copy_options::overwrite_existing, ec);
      if (ec) {
        *error = "cannot copy " + from.string() + ": " + ec.message();
        return false;
      }
    }
  }

  // The game's own session, with the wall clock under the run's control.
  SessionConfig config;
  config.dataDir = dir_;
  config.assets = setup.assets.empty() ? fs::path(eng::AssetRoot::Root()) : fs::path(setup.assets);
  config.seed = setup.seed;
  config.clockStart = kSimClockStart;
  config.adsAvailable = true;
  config.hostName = "sim";
  session_.emplace(std::move(config));
  // The progress bar owns standard error; the log file keeps everything.
  eng::log::SetStderrEnabled(false);
  if (!session_->Start()) {
    *error = "cannot open the save store in " + dir_.string();
    session_->Shutdown();
    session_.reset();
    return false;
  }
  eng::log::SetStderrEnabled(false);
  eng::WallClock::SetSource([this] { return kSimClockStart + away_ + eng::Time::unscaledTime; });
  return true;
}

void SimGame::Away(double seconds) {
  session_->Focus(false);
  session_->Pause(true);
  away_ += seconds;
  session_->Pause(false);
  session_->Focus(true);
}

double SimGame::Now() const { return eng::Time::time + away_; }

void SimGame::Stop() {
  if (session_) {
    session_->Quit();
    session_->Shutdown();
    session_.reset();
    eng::WallClock::SetSource({});
  }
  if (temporary_) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    temporary_ = false;
  }
  continueLock_.Release();
}

}  // namespace cw
