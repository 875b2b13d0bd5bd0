// Which language a run reads, across restarts of one data folder: the --lang option for that
// run only, the settings window's choice (saved), the system's locale, English last. A choice
// shows at once, in the windows' key-bound texts and in texts the views write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.hpp"
#include "core/LanguageSetting.hpp"
#include "core/LocalSave.hpp"
#include "game/GameSession.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"

namespace cw {
namespace {

// The first active text whose node path ends with `suffix`.
const eng::Text* FindText(const std::string& suffix) {
  std::vector<eng::Text*> texts;
  for (const auto& root : eng::Scene::Current().roots()) root->GetComponentsInChildren(texts, false);
  for (const eng::Text* t : texts) {
    const std::string path = t->GetNode().PathFromRoot();
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return t;
  }
  return nullptr;
}

TEST(LanguageChoiceTest, OptionThenSettingThenLocaleAcrossRestarts) {
  cwtest::TempDir dir("lang");
  struct Run {
    const char* what;
    const char* option;  // --lang
    const char* locale;  // LANG
    const char* choose;  // pressed in the settings window during the run ("" none)
    const char* shown;   // the language the run starts in
    const char* saved;   // SETTINGS_LANGUAGE after the run ("" absent)
  };
  const Run runs[] = {
      {"the system's locale, nothing saved", "", "zh_CN.UTF-8", "", "zh-Hans", ""},
      {"another locale", "", "en_US.UTF-8", "", "en", ""},
      {"an unshipped locale reads English", "", "fr_FR.UTF-8", "zh-Hans", "en", "zh-Hans"},
      {"the saved choice beats the locale", "", "en_US.UTF-8", "", "zh-Hans", "zh-Hans"},
      {"the option beats the choice, unsaved", "en", "zh_CN.UTF-8", "", "en", "zh-Hans"},
      {"a locale as option", "zh_TW", "", "", "zh-Hans", "zh-Hans"},
      {"a new choice replaces the old", "", "", "en", "zh-Hans", "en"},
      {"and survives the restart", "", "zh_CN.UTF-8", "", "en", "en"},
  };
  for (const Run& r : runs) {
    SessionConfig c;
    c.dataDir = dir.path();
    c.assets = CW_ASSETS_DIR;
    c.logFile = false;
    c.analytics = AnalyticsSink::Memory;
    c.clockStart = 1.8e9;
    c.language = r.option;
    c.systemLocale = r.locale;
    GameSession session(c);
    ASSERT_TRUE(session.Start()) << r.what;
    session.RunFrames(1.0f / 30.0f, 90);
    EXPECT_EQ(eng::Strings::Language(), r.shown) << r.what;
    if (*r.choose) {
      ASSERT_TRUE(LanguageSetting::Set(r.choose));
      session.RunFrames(1.0f / 30.0f, 2);
      // At once: a template's key-bound caption and the goal line the car view writes.
      const eng::Text* caption = FindText("BtnFac/Label");
      const eng::Text* goal = FindText("txtGoal");
      ASSERT_TRUE(caption && goal) << r.what;
      EXPECT_EQ(caption->text(), eng::Strings::Format(r.choose, "main.facilities", {})) << r.what;
      EXPECT_EQ(goal->text(), eng::Strings::Format(r.choose, "car.goal", {{"car", 1}, {"done", 0}, {"count", 8}})) << r.what;
    }
    EXPECT_EQ(LocalSave::GetString(LanguageSetting::KEY, ""), r.saved) << r.what;
    session.Quit();
    session.Shutdown();
  }
  eng::Strings::SetLanguage("en");
}

}  // namespace
}  // namespace cw
