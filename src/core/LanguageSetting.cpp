/*
 * Resolves the starting language from the option, the saved choice and the system locale, then
 * hands it to eng::Strings, which holds the current one. Apply leaves the save untouched; Set
 * writes it and announces the change.
 */
#include "core/LanguageSetting.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Strings.hpp"

namespace cw {

std::string LanguageSetting::Choose(std::string_view option, std::string_view systemLocale) {
  // Tried first as a shipped language, then as a locale tag; an option matching neither falls
  // through to the saved choice.
  if (!option.empty()) {
    if (eng::Strings::IsAvailable(option)) return std::string(option);
    const std::string fromTag = eng::Strings::FromLocale(option);
    if (!fromTag.empty()) return fromTag;
  }
  const std::string saved = LocalSave::GetString(KEY, "");
  if (!saved.empty() && eng::Strings::IsAvailable(saved)) return saved;
  const std::string fromLocale = eng::Strings::FromLocale(systemLocale);
  return fromLocale.empty() ? std::string(eng::Strings::kSource) : fromLocale;
}

void LanguageSetting::Apply(std::string_view option, std::string_view systemLocale) {
  const std::string language = Choose(option, systemLocale);
  if (eng::Strings::Language() != language) eng::log::Info("strings: texts in " + language);
  eng::Strings::SetLanguage(language);
}

bool LanguageSetting::Set(std::string_view language) {
  // Goes first, so a refused language is neither saved nor announced.
  if (!eng::Strings::SetLanguage(language)) return false;
  LocalSave::SetString(KEY, language);
  eng::log::Info("strings: texts in " + std::string(language));
  Send::SendMsg(SendType::LangChange);
  return true;
}

std::string LanguageSetting::Next() {
  const std::vector<std::string> all = eng::Strings::Available();
  if (all.empty()) return std::string(eng::Strings::kSource);
  const auto at = std::find(all.begin(), all.end(), eng::Strings::Language());
  // With "en" and "zh-Hans" listed, "en" gives "zh-Hans", which wraps to "en"; an unlisted current
  // language also gives the first.
  return at == all.end() || at + 1 == all.end() ? all.front() : *(at + 1);
}

std::string LanguageSetting::DesktopLocale() {
  // A variable set to empty counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "";
}

}  // namespace cw
