// string_check: the string tables (assets/strings) against the game that shows them.
//   string_check [--assets DIR] [--source DIR]
// Prints one line per problem and a summary, and exits 1 when there is any:
//   missing LANGUAGE KEY        a key of the English table, a template's textKey or a design
//                               table's text that LANGUAGE has no text for
//   unused KEY                  a key no template, code or design table names
//   overflow LANGUAGE PATH "TEXT"
//                               a text that does not fit its box (or cuts a word) at 450 x 800,
//                               every window played in that language headless and measured
//                               with the game's own fonts and layout
//   untranslated LANGUAGE PATH "TEXT"
//                               a text on screen that shows a key: it has no entry anywhere
// With --screenshots DIR (a display needed) it also writes each window in each language as PNG.
// The summary: "string_check: en 74 keys, zh-Hans 102 keys; 0 missing, 0 unused, 0 overflowing".
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ADRewardType.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalSave.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/GameSession.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/WindowList.hpp"
#include "ui/WindowMgr.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 450, kHeight = 800;
// Half a canvas unit, as the layout's own shrink-to-fit allows for rounding.
constexpr float kSlack = 0.5f;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void CollectTextKeys(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto it = j.find("textKey"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
    for (const auto& [k, v] : j.items()) CollectTextKeys(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectTextKeys(v, out);
  }
}

// Every key a template binds, and every string literal of the code shaped like a key.
void CollectUses(const fs::path& assets, const fs::path& source, std::set<std::string>& templates, std::set<std::string>& code) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(assets, ec)) {
    if (e.path().extension() != ".json" || e.path().parent_path().filename() == "strings") continue;
    const auto j = nlohmann::json::parse(ReadFile(e.path()), nullptr, false, true);  // templates may open with a comment
    if (!j.is_discarded()) CollectTextKeys(j, templates);
  }
  static const std::regex literal(R"re("([a-z_]+(?:\.[a-z_]+)+)")re");
  for (const auto& e : fs::recursive_directory_iterator(source / "src", ec)) {
    if (e.path().extension() != ".cpp" && e.path().extension() != ".hpp") continue;
    const std::string text = ReadFile(e.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
      code.insert((*it)[1].str());
  }
}

struct Report {
  int missing = 0, unused = 0, overflow = 0, untranslated = 0;
  int screens = 0, measured = 0;
  std::set<std::string> seen;  // one line per problem, however often a window shows it
  void Line(int& counter, const std::string& line) {
    if (!seen.insert(line).second) return;
    ++counter;
    std::printf("%s\n", line.c_str());
  }
};

bool LooksLikeKey(const std::string& s) {
  static const std::regex key(R"re([a-z_]+(\.[a-z_]+)+)re");
  return std::regex_match(s, key);
}

// Every active text under the interface, laid out in its box as the renderer lays it out.
void MeasureScreen(const std::string& language, const std::string& what, Report& report) {
  eng::UiSystem::Update(false);
  ++report.screens;
  std::vector<eng::Text*> texts;
  for (const auto& root : eng::Scene::Current().roots()) root->GetComponentsInChildren(texts, false);
  for (eng::Text* t : texts) {
    const eng::Node& node = t->GetNode();
    const auto* rt = node.GetComponent<eng::RectTransform>();
    if (!rt || !rt->laidOut() || t->text().empty()) continue;
    // Texts in the 3D scene (world canvases) follow the camera, not the phone's screen.
    const std::string path = node.PathFromRoot();
    if (LooksLikeKey(t->text())) {
      report.Line(report.untranslated, "untranslated " + language + " " + path + " \"" + t->text() + "\"");
      continue;
    }
    const glm::vec2 size = rt->rectSize();
    t->Layout(size, rt->pivot);
    ++report.measured;
    if (std::getenv("STRING_CHECK_VERBOSE"))
      std::printf("  %s %s \"%s\" %.0f x %.0f in %.0f x %.0f\n", language.c_str(), path.c_str(), t->text().c_str(), t->preferredSize().x,
                  t->preferredSize().y, size.x, size.y);
    const glm::vec2 e = t->preferredSize();
    const bool wide = e.x > size.x + kSlack, tall = e.y > size.y + kSlack;
    if (wide || tall || t->cutWord()) {
      char dims[96];
      std::snprintf(dims, sizeof dims, " (%.0f x %.0f in %.0f x %.0f%s)", e.x, e.y, size.x, size.y, t->cutWord() ? ", a word cut" : "");
      report.Line(report.overflow, "overflow " + language + " " + path + " \"" + t->text() + "\"" + dims + " [" + what + "]");
    }
  }
}

// Steps the game headless, or through a window when screenshots are wanted.
struct Driver {
  cw::GameSession& game;
  eng::WindowHost* host = nullptr;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (host) host->Frame(1.0f / 30.0f);
      else game.Step(1.0f / 30.0f);
    }
  }
  void Shot(const fs::path& file) {
    if (host) host->Frame(1.0f / 30.0f, &file);
  }
};

// Every facility built, so the lists show their other buttons and states.
void SaveBuiltSite() {
  for (int index = 1000; index <= 1011; ++index) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), 1);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(index), 3);
  }
}

// Plays the game in `language` from a save (`save` writes it before the first frame) and
// measures every window, the tips and each advertisement panel. With `shots`, the screens named
// in it are also written as PNG into `shotDir` (i18n-<language>-<name>.png).
void CheckLanguage(const fs::path& assets, const std::string& language, const std::function<void()>& save,
                   const std::set<std::string>& shots, const fs::path& shotDir, Report& report) {
  std::unique_ptr<eng::WindowHost> host;
  if (!shots.empty()) {
    host = std::make_unique<eng::WindowHost>();
    eng::WindowConfig window;
    window.width = kWidth;
    window.height = kHeight;
    if (!host->Open(window)) {
      std::fprintf(stderr, "string_check: %s\n", host->error().c_str());
      std::exit(1);
    }
  }
  cw::SessionConfig config;
  config.save = cw::SaveBackend::Memory;
  config.analytics = cw::AnalyticsSink::Memory;
  config.logFile = false;
  config.assets = assets;
  config.clockStart = 1.8e9;
  config.language = language;
  config.hostName = "string_check";
  cw::GameSession game(config);
  game.Start();
  if (save) save();
  Driver drive{game, host.get()};
  if (host) host->SetFrameSink(game);
  eng::Screen::width = kWidth;
  eng::Screen::height = kHeight;
  drive.Frames(90);  // past the loading screen
  cw::WindowMgr& windows = cw::WindowMgr::Instance();
  auto measure = [&](const std::string& what, const std::string& shot) {
    drive.Frames(20);  // opening animations done
    MeasureScreen(language, what, report);
    if (shots.count(shot)) drive.Shot(shotDir / ("i18n-" + language + "-" + shot + ".png"));
  };
  measure("main screen", "main");
  for (const cw::WindowClass& w : cw::GameWindows()) {
    if (w.name == "LoadingWindow" || w.name == "MsgTipWindow" || w.name == "AdsWindow") continue;
    windows.OpenWindow(w.name);
    std::string shot(w.name);
    std::transform(shot.begin(), shot.end(), shot.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    measure(std::string(w.name), shot);
    // The main screen and its top bar stay, as they do for a player.
    if (w.name != "MainWindow" && w.name != "TopWindow") windows.CloseWindow(w.name);
    drive.Frames(15);
  }
  for (const char* tip : {"tip.queue_max", "tip.ad_not_ready"}) {
    cw::MsgTipWindow::ShowTip(tip);
    measure(tip, tip);
  }
  drive.Frames(60);  // the tip gone
  for (const auto& [panel, type] : cw::AdsWindow::kPanels) {
    if (type == cw::ADRewardType::Offline) cw::AdsWindow::OpenOfflineWindow(25 * 60 + 5);
    else cw::AdsWindow::OpenWindow(type, [] {});
    std::string shot = "ads-" + std::string(panel);
    shot.erase(std::remove(shot.begin(), shot.end(), ' '), shot.end());
    std::transform(shot.begin(), shot.end(), shot.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    measure("AdsWindow " + std::string(panel), shot);
    windows.CloseWindow("AdsWindow");
    drive.Frames(15);
  }
  windows.OpenWindow("LoadingWindow");
  measure("LoadingWindow", "loadingwindow");
  game.Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = CW_ASSETS_DIR, source = CW_SOURCE_DIR, shotDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--assets") assets = argv[i + 1];
    else if (a == "--source") source = argv[i + 1];
    else if (a == "--screenshots") shotDir = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: string_check [--assets DIR] [--source DIR] [--screenshots DIR]\n");
      return 2;
    }
  }
  eng::log::SetStderrEnabled(false);
  eng::AssetRoot::SetRoot(assets);
  eng::Strings::Load();
  Report report;
  const std::vector<std::string> languages = eng::Strings::Available();

  std::set<std::string> templates, code;
  CollectUses(assets, source, templates, code);
  // The design tables' texts, from the tables the game loads.
  std::set<std::string> tables;
  {
    cw::SessionConfig config;
    config.save = cw::SaveBackend::Memory;
    config.analytics = cw::AnalyticsSink::Memory;
    config.logFile = false;
    config.assets = assets;
    cw::GameSession game(config);
    game.Start();
    Driver{game}.Frames(90);
    for (cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) tables.insert({f->RefData().Tittle, f->RefData().Content});
    for (cw::CarPartData* p : cw::CarMgr::Instance().CarPartDataList()) tables.insert(p->RefData().PartName);
    game.Shutdown();
  }

  const std::vector<std::string> english = eng::Strings::Keys(eng::Strings::kSource);
  const std::set<std::string> englishSet(english.begin(), english.end());
  for (const std::string& key : templates)
    if (!englishSet.count(key)) report.Line(report.missing, "missing en " + key + " (a template binds it)");
  for (const std::string& language : languages) {
    if (language == eng::Strings::kSource) continue;
    for (const std::string& key : english)
      if (!eng::Strings::Find(language, key)) report.Line(report.missing, "missing " + language + " " + key);
    for (const std::string& text : tables)
      if (!eng::Strings::Find(language, text)) report.Line(report.missing, "missing " + language + " \"" + text + "\" (a design table's text)");
    for (const std::string& key : eng::Strings::Keys(language))
      if (!englishSet.count(key) && !tables.count(key)) report.Line(report.unused, "unused " + key + " (in " + language + " only)");
  }
  for (const std::string& key : english)
    if (!templates.count(key) && !code.count(key) && !tables.count(key)) report.Line(report.unused, "unused " + key);

  // Screenshots (a display needed): each window once per language, the facility list both with
  // its locked rows and built.
  const std::set<std::string> fresh = shotDir.empty() ? std::set<std::string>{}
                                                      : std::set<std::string>{"main", "facilitywindow", "tip.queue_max", "loadingwindow"};
  const std::set<std::string> built =
      shotDir.empty() ? std::set<std::string>{}
                      : std::set<std::string>{"facilitywindow", "carwindow", "ratewindow", "gameoverwindow", "settingswindow",
                                              "ads-workers", "ads-offline", "ads-waitinglist"};
  for (const std::string& language : languages) {
    CheckLanguage(assets, language, {}, fresh, shotDir, report);
    CheckLanguage(assets, language, SaveBuiltSite, built, shotDir / "built", report);
  }

  std::string counts;
  for (const std::string& language : languages)
    counts += (counts.empty() ? "" : ", ") + language + " " + std::to_string(eng::Strings::Keys(language).size()) + " keys";
  std::printf("string_check: %s; %d texts measured on %d screens at %d x %d; %d missing, %d unused, %d overflowing, %d untranslated\n",
              counts.c_str(), report.measured, report.screens, kWidth, kHeight, report.missing, report.unused, report.overflow,
              report.untranslated);
  return report.missing + report.unused + report.overflow + report.untranslated == 0 ? 0 : 1;
}
