// The carworks page: the same game as the desktop's, in a browser. index.html mounts the save
// folder and loads carworks.js; the page's address may carry options:
//   ?script=NAME   play /scripts/NAME.jsonl (docs/script-input.md), as --script does
//   ?seed=N        seed of the random generator
//   ?ads=unavailable
//   ?view=PREFAB   show one node template alone instead of the game, as `carworks view` does
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/Script.hpp"
#include "app/ViewCommand.hpp"
#include "core/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveTransfer.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/host/WebHost.hpp"
#include "platform/host/WebStorage.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "services/SDKBundle.hpp"

namespace {

// Value of one query parameter of the page's address ("" when absent).
EM_JS(char*, cw_web_query_param, (const char* name), {
  var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// The page's status for its own display and for the browser test.
EM_JS(void, cw_web_report, (double firstFrameMs, int frames, int presses, int scriptDone, int storage), {
  var s = Module['cwStatus'] || (Module['cwStatus'] = {});
  if (firstFrameMs >= 0 && s.firstFrameMs === undefined) s.firstFrameMs = firstFrameMs;
  s.frames = frames;
  s.presses = presses;
  s.scriptDone = !!scriptDone;
  s.storage = storage ? 'browser' : 'memory';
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
std::optional<cw::ScriptPlayer> g_player;
std::uint64_t g_syncedCommits = 0;

void AfterFrame() {
  // One sync per frame that committed; the store itself commits each change at once.
  const std::uint64_t commits = cw::LocalSave::CommitCount();
  if (commits != g_syncedCommits) {
    g_syncedCommits = commits;
    eng::WebStorage::RequestSync();
  }
  cw_web_report(g_host.firstFrameMs(), static_cast<int>(g_host.framesDrawn()), static_cast<int>(g_host.pointerPresses()), g_player ? (g_player->Done() ? 1 : 0) : 1,
                eng::WebStorage::Available() ? 1 : 0);
}

}  // namespace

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

int main() {
  // The log goes to the browser's console only: the synced folder holds saves alone.
  const std::string store = std::string(eng::WebStorage::kDataDir) + "/" + cw::LocalSave::kFileName;
  if (!eng::WebStorage::Available()) {
    eng::log::Error("carworks: this browser keeps no storage for the page; progress lasts until the page closes");
    cw::LocalSave::OpenInMemory();
  } else if (!cw::LocalSave::Open(store, cw::LocalSave::Journal::Rollback)) {
    eng::log::Error("carworks: the save store " + store + " cannot be opened; progress will not be kept");
  }
  g_syncedCommits = cw::LocalSave::CommitCount();
  // Analytics events stay in memory (and the console through the log).
  cw::SDKBundle::SetDataDir({});
  cw::AdSettings::available = QueryParam("ads") != "unavailable";
  eng::AssetRoot::SetRoot(CW_DEFAULT_ASSETS);
  if (const std::string seed = QueryParam("seed"); !seed.empty()) eng::Random::Seed(std::strtoull(seed.c_str(), nullptr, 10));

  if (const std::string name = QueryParam("script"); !name.empty()) {
    std::string error;
    auto script = IsScriptName(name) ? cw::LoadScript("/scripts/" + name + ".jsonl", &error) : std::nullopt;
    if (script) g_player.emplace(std::move(*script));
    else eng::log::Error("carworks: no script \"" + name + "\" in the page" + (error.empty() ? "" : ": " + error));
  }

  std::unique_ptr<eng::Node> view;
  if (const std::string prefab = QueryParam("view"); !prefab.empty()) {
    view = LoadViewTemplate(prefab);
    if (!view) return 1;
  }
  if (!g_host.Open()) {
    eng::log::Error("carworks: " + g_host.error());
    return 1;
  }
  if (view) ShowViewTemplate(std::move(view));
  else eng::Scene::Current().CreateNode("Launch").AddComponent<cw::Launch>();
  g_host.Run(
      [](float frameSeconds) {
        eng::FrameDriver::Step(frameSeconds);
        if (g_player && !g_player->QuitRequested()) g_player->Update(eng::Time::time);
      },
      AfterFrame);
  return 0;
}
