// The carworks page: the same game as the desktop's, in a browser. index.html mounts the save
// folder and loads carworks.js; the page's address may carry options:
//   ?script=NAME   play /scripts/NAME.jsonl (docs/script-input.md), as --script does
//   ?seed=N        seed of the random generator
//   ?ads=unavailable
//   ?lang=LANGUAGE this run's language (en, zh-Hans), as --lang does
//   ?view=PREFAB   show one node template alone instead of the game, as `carworks view` does
//   ?frames=N&dt=S run N frames of S game seconds each, then quit (repeatable runs, as
//                  carworks --headless --frames N --dt S)
//   ?ratio=R       largest drawing-buffer pixels per CSS pixel (1..4, default 2)
//   ?readback=1    keep the drawing buffer after each frame, for tools that read the canvas
//   ?record=1      record the session (as carworks --record); the page offers the recording as a
//                  download (page/recording.mjs), and it replays with carworks --headless --script
//   ?debug=1       the debug panel over the game (F1 shows or hides it), as --debug does
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/Recorder.hpp"
#include "app/Script.hpp"
#include "app/ViewCommand.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveTransfer.hpp"
#include "debug/DebugTools.hpp"
#include "debug/ImGuiPageOverlay.hpp"
#include "game/GameSession.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/OpenAlDevice.hpp"
#include "platform/host/FrameSink.hpp"
#include "platform/host/WebHost.hpp"
#include "platform/host/WebStorage.hpp"
#include "platform/log/Log.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "rewards/OfflineMgr.hpp"
#include "ui/Finger.hpp"

namespace {

// Value of one query parameter of the page's address ("" when absent).
EM_JS(char*, cw_web_query_param, (const char* name), {
  var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// The browser's language for the page ("zh-CN", "en-US"; "" when it names none).
EM_JS(char*, cw_web_language, (), {
  var v = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// When the player last left this game, from the page's own record (page/away.mjs): whole seconds
// since 1970, or -1 when there is none. `*clean` is 1 when the page was hidden or closed, 0 when it
// was still playing at that time (the browser was killed).
EM_JS(double, cw_web_left_at, (int* clean), {
  var a = Module['cwAway'] && Module['cwAway'].left;
  if (!a || !(a.at > 0)) return -1;
  HEAP32[clean >> 2] = a.clean ? 1 : 0;
  return Math.floor(a.at / 1000);
});

// The page's status for its own display and for the browser test.
EM_JS(void, cw_web_report, (double firstFrameMs, int frames, int presses, int scriptDone, int storage, int quit, double commits,
                            int contextRestores), {
  var s = Module['cwStatus'] || (Module['cwStatus'] = {});
  s.contextRestores = contextRestores;
  if (firstFrameMs >= 0 && s.firstFrameMs === undefined) s.firstFrameMs = firstFrameMs;
  s.frames = frames;
  s.presses = presses;
  s.scriptDone = !!scriptDone;
  s.storage = storage ? 'browser' : 'memory';
  s.quit = !!quit;
  s.commits = commits;
});

// Whether the page records the session: 0 no, 1 recording, 2 written (ready to download).
EM_JS(void, cw_web_recording_state, (int state), {
  var s = Module['cwStatus'] || (Module['cwStatus'] = {});
  s.recording = state == 1 ? 'recording' : state == 2 ? 'written' : state == 3 ? 'failed' : 'off';
});

std::string QueryParam(const char* name) {
  char* raw = cw_web_query_param(name);
  std::string value(raw);
  std::free(raw);
  return value;
}

// A script name is one plain word: it only picks a file of the page's own /scripts folder.
bool IsScriptName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

eng::WebHost g_host;
std::optional<cw::GameSession> g_session;
std::optional<cw::ScriptPlayer> g_player;
// Outside the synced save folder: a recording is the page's download, not part of the saves.
constexpr const char* kRecordingFile = "/tmp/carworks-recording.jsonl";
std::optional<cw::SessionRecorder> g_recorder;
bool g_recordingFailed = false;
int RecordingState() {
  if (!g_recorder) return 0;
  if (g_recordingFailed) return 3;
  return g_recorder->recording() ? 1 : 2;
}
std::optional<cw::panel::DebugTools> g_debugTools;
std::optional<cw::panel::ImGuiPageOverlay> g_debugOverlay;
std::int64_t g_syncedCommits = 0;

// After each frame, and after the pause and quit notifications: one sync when the store committed
// since the last (it commits a frame's changes at the frame's end and at once on those
// notifications; the sync merges what piled up).
void SyncPoint() {
  const std::int64_t commits = cw::LocalSave::CommittedTransactions();
  if (commits != g_syncedCommits) {
    g_syncedCommits = commits;
    eng::WebStorage::RequestSync(static_cast<double>(commits));
  }
  cw_web_report(g_host.firstFrameMs(), static_cast<int>(g_host.framesDrawn()), static_cast<int>(g_host.pointerPresses()),
                g_player ? (g_player->Done() ? 1 : 0) : 1, eng::WebStorage::Available() ? 1 : 0,
                g_session && g_session->quitSent() ? 1 : 0, static_cast<double>(cw::LocalSave::CommittedTransactions()),
                static_cast<int>(g_host.contextRestores()));
  cw_web_recording_state(RecordingState());
}

// The time away starts when the player left. The store's "OfflineDate" can be older than that: a
// page being closed starts a sync that may never finish, and a quit while hidden would move it to
// the closing time. The page's record is written synchronously as the page hides or closes, so it
// wins; a record left by a killed browser only says the player was still there then.
void ApplyLeaveRecord() {
  int clean = 0;
  const double leftAt = cw_web_left_at(&clean);
  if (leftAt <= 0) return;
  const std::string key(cw::OfflineMgr::OFFLINE_DATE_KEY);
  const std::int64_t stored = std::strtoll(cw::LocalSave::GetString(key, "0").c_str(), nullptr, 10);
  std::int64_t at = static_cast<std::int64_t>(leftAt);
  if (!clean) at = std::max(at, stored);
  if (at != stored) {
    cw::LocalSave::SetString(key, std::to_string(at));
    eng::log::Info("web: the player left at " + std::to_string(at) + " (page record; the store said " + std::to_string(stored) + ")");
  }
}

}  // namespace

// Another tab took the game over: stop here, without a quit or another save (page/tablock.mjs).
extern "C" EMSCRIPTEN_KEEPALIVE void cw_web_suspend() { g_host.Suspend(); }

// The whole save store as JSON (docs/save-export.md), for the page's export and the browser test.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cw_save_export() {
  static std::string text;
  try {
    text = cw::ExportSaveJson();
  } catch (const std::exception& e) {
    text = std::string("{\"error\":\"") + e.what() + "\"}";
  }
  return text.c_str();
}

// Ends the recording (if it still runs: the Expect steps for the save as it is now) and returns the
// file the page offers as a download, or "" when the page records nothing or the file is broken.
// The game plays on unrecorded.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cw_recording_finish() {
  if (!g_recorder) return "";
  if (g_recorder->recording() && !g_recorder->Finish()) g_recordingFailed = true;
  cw_web_recording_state(RecordingState());
  return g_recordingFailed ? "" : kRecordingFile;
}

// Where the interface control at `path` (as in scripts: "Win_MainWindow/Root/Button/BtnFac") sits
// on the page: "x y" in CSS pixels from the canvas's top left, or "" while a press there would
// not reach it (not on screen, hidden, covered).
// Lets the browser test touch real controls.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cw_ui_point(const char* path) {
  static std::string text;
  text.clear();
  eng::UiSystem::Update(false);
  std::string error;
  const eng::Node* node = cw::finger::FindUiPath(path, &error);
  const auto* rt = node && node->activeInHierarchy() ? node->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt || !rt->laidOut() || eng::Screen::width <= 0 || eng::Screen::height <= 0) return text.c_str();
  const glm::vec2 at = rt->ScreenCenter();  // pixels from the bottom left
  // Only where a press would reach it: not while another window (the loading one) covers it.
  const eng::Graphic* hit = eng::UiSystem::Raycast(at);
  if (!hit || !hit->GetNode().IsChildOf(*node)) return text.c_str();
  double cssW = 0.0, cssH = 0.0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double x = static_cast<double>(at.x) * cssW / eng::Screen::width;
  const double y = (eng::Screen::height - static_cast<double>(at.y)) * cssH / eng::Screen::height;
  text = std::to_string(x) + " " + std::to_string(y);
  return text.c_str();
}

int main() {
  // Web Audio through emscripten's OpenAL; the browser lets it sound from the first touch on.
  eng::UseSystemAudio();
  cw::SessionConfig config;
  config.hostName = "web";
  config.dataDir = eng::WebStorage::kDataDir;
  // Only the save store lives in the synced folder: the log goes to the console alone and
  // analytics events stay in memory.
  config.logFile = false;
  config.analytics = cw::AnalyticsSink::Memory;
  config.assets = CW_DEFAULT_ASSETS;
  config.adsAvailable = QueryParam("ads") != "unavailable";
  // ?lang=zh-Hans plays that language as --lang does; else the settings' choice, else the browser's.
  config.language = QueryParam("lang");
  if (char* language = cw_web_language()) {
    config.systemLocale = language;
    std::free(language);
  }
  if (const std::string seed = QueryParam("seed"); !seed.empty()) config.seed = std::strtoull(seed.c_str(), nullptr, 10);
  if (eng::WebStorage::Available()) {
    config.save = cw::SaveBackend::Browser;
  } else {
    eng::log::Error("carworks: this browser keeps no storage for the page; progress lasts until the page closes");
    config.save = cw::SaveBackend::Memory;
  }

  std::unique_ptr<eng::Node> view;
  if (const std::string prefab = QueryParam("view"); !prefab.empty()) {
    eng::AssetRoot::SetRoot(config.assets);
    view = LoadViewTemplate(prefab);
    if (!view) return 1;
  }
  std::optional<cw::Script> script;
  if (const std::string name = QueryParam("script"); !name.empty()) {
    std::string error;
    if (IsScriptName(name)) script = cw::LoadScript("/scripts/" + name + ".jsonl", &error);
    if (!script) eng::log::Error("carworks: no script \"" + name + "\" in the page" + (error.empty() ? "" : ": " + error));
  }
  eng::WebConfig web;
  if (const std::string ratio = QueryParam("ratio"); !ratio.empty()) {
    const double r = std::strtod(ratio.c_str(), nullptr);
    if (std::isfinite(r) && r >= 1.0 && r <= 4.0) web.maxPixelRatio = r;
  }
  web.preserveDrawingBuffer = QueryParam("readback") == "1";
  if (!g_host.Open(web)) {
    eng::log::Error("carworks: " + g_host.error());
    return 1;
  }
  if (view) {
    ShowViewTemplate(std::move(view));
    g_host.Run(eng::EngineFrames(), SyncPoint);
    return 0;
  }
  const bool record = QueryParam("record") == "1" && !script;
  if (record) cw::PrepareForRecording(config);
  g_session.emplace(std::move(config));
  if (record) g_recorder.emplace(*g_session, kRecordingFile);
  if (script) {
    g_player.emplace(std::move(*script), *g_session);
    g_player->Attach(*g_session);
  }
  g_session->Start();
  ApplyLeaveRecord();
  if (g_recorder) {
    // After the leave record: the recording begins from the save the first frame sees.
    std::string error;
    if (!g_recorder->Begin(&error)) {
      eng::log::Error("carworks: cannot record: " + error);
      g_recorder.reset();
    }
  }
  g_syncedCommits = cw::LocalSave::CommittedTransactions();
  eng::WebRunLimits limits;
  limits.frames = std::max(0LL, std::strtoll(QueryParam("frames").c_str(), nullptr, 10));
  const float dt = std::strtof(QueryParam("dt").c_str(), nullptr);
  if (std::isfinite(dt) && dt >= 1e-4f && dt <= 0.25f) limits.fixedStep = dt;
  eng::FrameSink& game = g_recorder ? static_cast<eng::FrameSink&>(*g_recorder) : *g_session;
  eng::FrameSink* frames = &game;
  if (QueryParam("debug") == "1") {
    // After Start: the tools watch the bus of the world it made. Their time controls stand in
    // front of the recorder, which keeps the frames the game was given.
    g_debugTools.emplace(*g_session, game, [](std::string_view line) { eng::log::Info("debug panel: script action " + std::string(line)); });
    g_debugOverlay.emplace([] { g_debugTools->panel().Build(); });
    g_host.SetOverlay(&*g_debugOverlay);
    frames = &g_debugTools->frames();
  }
  g_host.Run(*frames, SyncPoint, limits);
  return 0;
}
