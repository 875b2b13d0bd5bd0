#pragma once
// The player's texts by key, in the language the player reads: one string table per language,
// `strings/<language>.json` under the asset root, all loaded together.
//
// A table is one JSON object. Each member is a key and its text, or, for a text that changes
// with a number, an object of plural forms: {"one": "{count} part", "other": "{count} parts"}.
// Keys say what the text is ("settings.title", "facility.state.queuing"); the texts of the
// design tables are their own keys (the table holds the English source, so the English table
// needs no entry for them).
//
// Lookup rules, the same for every caller:
//  - a key missing in the current language falls back to the English table ("en"), then to the
//    key itself; each miss outside English is logged once ("strings: no text for \"KEY\" in
//    LANGUAGE"). In English a key without entry is its own text (the design tables' texts);
//    tools/string_check finds the keys no table has;
//  - {name} is replaced by the argument of that name; a placeholder without an argument stays
//    as written, and "{{" / "}}" are literal braces;
//  - the plural form is chosen by the argument named "count" (English: "one" for exactly 1,
//    else "other"; Chinese has no plural: always "other"); a missing form falls back to "other".
//
// Process-wide; main thread only. Lookups of plain texts and formatting into a kept buffer
// (TrInto) allocate nothing, so a text refreshed every frame costs no allocation.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// One named argument of a formatted text: a text, or a whole number (which also picks plurals).
class TrArg {
 public:
  TrArg(std::string_view name, std::string_view value) : name_(name), text_(value) {}
  TrArg(std::string_view name, const char* value) : name_(name), text_(value) {}
  TrArg(std::string_view name, const std::string& value) : name_(name), text_(value) {}
  TrArg(std::string_view name, long long value);
  TrArg(std::string_view name, int value) : TrArg(name, static_cast<long long>(value)) {}
  TrArg(std::string_view name, long value) : TrArg(name, static_cast<long long>(value)) {}
  TrArg(std::string_view name, unsigned value) : TrArg(name, static_cast<long long>(value)) {}
  TrArg(std::string_view name, unsigned long value) : TrArg(name, static_cast<long long>(value)) {}
  TrArg(const TrArg& other);
  TrArg& operator=(const TrArg&) = delete;

  std::string_view name() const { return name_; }
  std::string_view text() const { return number_ ? std::string_view(digits_, length_) : text_; }
  const std::optional<long long>& number() const { return number_; }

 private:
  std::string_view name_;
  std::string_view text_;
  std::optional<long long> number_;
  char digits_[24] = {};
  unsigned char length_ = 0;
};

class Strings {
 public:
  /// The source language: every key has its text here, and other languages fall back to it.
  static constexpr std::string_view kSource = "en";
  /// Largest number of entries read from one table; the rest are dropped and logged.
  static constexpr std::size_t kMaxEntries = 4096;

  /// Reads every `strings/*.json` of the asset root (done by itself on the first lookup after the
  /// root is set) (an unreadable or malformed table is logged
  /// and left out) and keeps the current language when it is still shipped, else English.
  /// Returns the number of languages loaded.
  static std::size_t Load();
  /// Loads one table from JSON text (tests and tools); replaces a table of that language.
  /// False, with `why` set, when the text is not a table (nothing changes then).
  static bool LoadTable(std::string_view language, std::string_view json, std::string* why = nullptr);
  /// Forgets every table (the current language goes back to English); tables loaded after it
  /// stay until the asset root moves.
  static void Clear();

  /// Languages loaded, English first, then by name ("en", "zh-Hans").
  static std::vector<std::string> Available();
  static bool IsAvailable(std::string_view language);
  /// Switches the texts to `language`. False (nothing changes) when it is not loaded.
  static bool SetLanguage(std::string_view language);
  static const std::string& Language();
  /// Counts language switches and reloads: texts bound to keys re-read them when it moves.
  static std::uint32_t Generation();

  /// The shipped language for a POSIX locale ("zh_CN.UTF-8", "en_GB", "C") or a browser
  /// language tag ("zh-CN", "zh-Hans-SG", "en-US"); "" when none of the loaded ones fits.
  /// Every Chinese locale reads the Simplified table, the one Chinese we ship.
  static std::string FromLocale(std::string_view locale);

  /// The key's text in `language` itself, without falling back; null when it has none. Plural
  /// entries answer with their "other" form.
  static const std::string* Find(std::string_view language, std::string_view key);
  /// Every key of a language's table, sorted.
  static std::vector<std::string> Keys(std::string_view language);
  /// The key's text in `language` (else English, else the key) with its placeholders filled,
  /// whatever the current language; nothing is logged (log lines are written in English).
  static std::string Format(std::string_view language, std::string_view key, std::initializer_list<TrArg> args);
  /// Whether the entry is a set of plural forms.
  static bool IsPlural(std::string_view language, std::string_view key);
};

/// The key's text in the current language (see the lookup rules above). The reference stays
/// valid until the tables are loaded or cleared again.
const std::string& tr(std::string_view key);
/// The key's text with its {name} placeholders filled in.
std::string tr(std::string_view key, std::initializer_list<TrArg> args);
/// The same into `out`, replacing its text and keeping its storage.
void TrInto(std::string& out, std::string_view key, std::initializer_list<TrArg> args);

}  // namespace eng
