#include "game/GameSession.hpp"

#include <string>
#include <utility>

#include "core/DataFolderLock.hpp"
#include "core/LanguageSetting.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "ui/WindowMgr.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/time/Time.hpp"

namespace cw {

GameSession::GameSession(SessionConfig config) : config_(std::move(config)) {}

GameSession::~GameSession() {
  if (running_) Shutdown();
}

bool GameSession::Start() {
  ResetWorld();
  frames_ = 0;
  quitSent_ = false;
  running_ = true;
  refusal_.clear();
  const SessionConfig& c = config_;
  const bool toFile = c.save == SaveBackend::File || c.save == SaveBackend::Browser;
  // One process per data folder: a second one is refused before it touches anything there.
  if (toFile && !c.dataDir.empty() && !folderLock_.Acquire(c.dataDir, DataFolderLock::Mode::Exclusive, &refusal_)) {
    eng::log::Error("carworks: " + refusal_);
    running_ = false;
    return false;
  }
  const std::filesystem::path& stateDir = c.stateDir.empty() ? c.dataDir : c.stateDir;
  if (c.logFile && !stateDir.empty()) eng::log::OpenFile(stateDir);
  // Texts first, so what opening the store has to say is said in the player's language; the
  // saved choice is known once the store is open.
  eng::AssetRoot::SetRoot(c.assets);
  eng::Strings::Load();
  LanguageSetting::Apply(c.language, c.systemLocale);
  bool stored = true;
  if (toFile && c.dataDir.empty()) {
    // Never a save.db in whatever the current directory happens to be.
    eng::log::Warning("carworks: no data directory; progress is kept in memory only");
    LocalSave::OpenInMemory();
  } else if (toFile) {
    std::error_code ec;
    std::filesystem::create_directories(c.dataDir, ec);
    // A broken store is moved aside and a fresh one started; a read-only one is played from
    // memory; a foreign or unopenable one leaves the game on a memory store. A notice tells the
    // player every time.
    const auto journal = c.save == SaveBackend::Browser ? LocalSave::Journal::Rollback : LocalSave::Journal::Wal;
    stored = LocalSave::OpenForGame(c.dataDir / LocalSave::kFileName, journal) == LocalSave::OpenResult::Ok;
    if (!stored) eng::log::Error("carworks: the save store in " + c.dataDir.string() + " could not be used as it was");
  } else {
    LocalSave::OpenInMemory();
  }
  SDKBundle::SetAnalyticsSink(c.analytics, stateDir);
  AdSettings::available = c.adsAvailable;
  LanguageSetting::Apply(c.language, c.systemLocale);
  AdSettings::LoadShipped();
  eng::Random::Seed(c.seed);
  if (c.clockStart) eng::WallClock::FollowGameTime(*c.clockStart);
  else eng::WallClock::SetSource({});
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  // From the first frame on, a frame's writes are committed together at its end.
  LocalSave::SetFrameGrouping(true);
  return stored;
}

void GameSession::Step(float dt) {
  eng::FrameDriver::Step(dt);
  ++frames_;
  for (FrameEndHook& hook : frameEnd_) hook(*this);
  // Last, so what the hooks wrote (a script's actions) is part of this frame's transaction.
  LocalSave::CommitFrame();
}

std::int64_t GameSession::RunFrames(float dt, std::int64_t frames) {
  std::int64_t n = 0;
  for (; n < frames && !quitSent_; ++n) Step(dt);
  return n;
}

void GameSession::Pause(bool paused) { eng::FrameDriver::Pause(paused); }
void GameSession::Focus(bool focused) { eng::FrameDriver::Focus(focused); }

void GameSession::Back() {
  if (running_) WindowMgr::Instance().PressBack();
}

void GameSession::Quit() {
  if (quitSent_) return;
  quitSent_ = true;
  eng::FrameDriver::Quit();
}

void GameSession::Shutdown() {
  if (!running_) return;
  running_ = false;
  eng::log::Info("carworks: " + config_.hostName + " run ended after " + std::to_string(frames_) + " frames");
  LocalSave::Close();
  SDKBundle::SetAnalyticsSink(AnalyticsSink::Memory);
  eng::log::CloseFile();
  folderLock_.Release();
}

void GameSession::AddFrameEndHook(FrameEndHook hook) { frameEnd_.push_back(std::move(hook)); }

double GameSession::gameSeconds() const { return eng::Time::time; }

}  // namespace cw
