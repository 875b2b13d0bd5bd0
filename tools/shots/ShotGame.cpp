/*
 * Opens a window, builds a game session only if that worked, and steps the two together frame by
 * frame.
 */
#include "ShotGame.hpp"

#include <cstdio>

namespace shots {

ShotGame::ShotGame(const ShotSetup& setup) {
  eng::WindowConfig window;
  window.width = setup.width;
  window.height = setup.height;
  if (!host_.Open(window)) {
    std::fprintf(stderr, "%s: %s\n", setup.tool, host_.error().c_str());
    // Leaves game_ empty, so callers must check ok() before Start() or game().
    return;
  }
  cw::SessionConfig config;
  config.save = cw::SaveBackend::Memory;
  config.analytics = cw::AnalyticsSink::Memory;
  config.logFile = false;
  config.assets = setup.assets;
  config.clockStart = 1.8e9;
  config.hostName = setup.tool;
  config.adsAvailable = setup.adsAvailable;
  game_.emplace(config);
}

ShotGame::~ShotGame() {
  if (game_) game_->Shutdown();
}

void ShotGame::Start(const std::function<void()>& save) {
  game_->Start();
  if (save) save();
  // Set last, so no host frame reaches the game before the save is written.
  host_.SetFrameSink(*game_);
}

bool ShotGame::Capture(const std::filesystem::path& file) {
  host_.Frame(kStep, &file);
  return std::filesystem::exists(file);
}

}  // namespace shots
