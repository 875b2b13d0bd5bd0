/*
 * Keeps one table of texts per language and turns a key with arguments into finished text. A
 * lookup tries the language in use, then the source language, and the callers fall back to the key
 * itself; Pick chooses the plural form and Fill puts in the arguments. All state sits behind
 * Tables() and is read again when a lookup sees that the asset root's generation has moved. Each
 * change of tables or language has to end in Relink, which renews the cached table pointers and
 * the generation.
 */
#include "platform/ui/Strings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"

namespace eng {

namespace {

struct Entry {
  std::string other;            // the text, or the plural "other" form
  std::optional<std::string> one;  // plural "one" form
  bool plural = false;
};

// Together with std::equal_to<>, is_transparent lets the table be searched by string_view without
// building a std::string for each lookup.
struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Table = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

struct StringTables {
  // A std::map keeps its tables at fixed addresses while others are added, which the two pointers
  // below depend on.
  std::map<std::string, Table, std::less<>> tables;
  std::string language{Strings::kSource};
  const Table* current = nullptr;
  const Table* source = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t rootLoaded = 0;  // AssetRoot::Generation() the tables were read at
  std::set<std::string, std::less<>> missed;  // "language\nkey", logged once
  std::set<std::string, std::less<>> selfKeys;  // keys without text anywhere: shown as written
};

StringTables& Tables() {
  static StringTables s;
  return s;
}

// Points current and source at their tables again and falls back to the source language if the
// chosen one has no table. Without even a source table both pointers are null, and lookups end in
// the key. The generation moves on each call, so one Load can raise it several times: compare it
// for change, not for a step of one.
void Relink() {
  StringTables& s = Tables();
  auto cur = s.tables.find(s.language);
  if (cur == s.tables.end()) {
    s.language = std::string(Strings::kSource);
    cur = s.tables.find(s.language);
  }
  s.current = cur == s.tables.end() ? nullptr : &cur->second;
  auto src = s.tables.find(Strings::kSource);
  s.source = src == s.tables.end() ? nullptr : &src->second;
  ++s.generation;
}

// A language name as a file stem: letters, digits and '-' ("en", "zh-Hans").
bool IsLanguageName(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Logs a missing text once per language and key. The size test comes first, so after 1024
// remembered misses nothing more is stored or logged until the set is cleared.
void NoteMiss(std::string_view key) {
  StringTables& s = Tables();
  std::string id = s.language + "\n" + std::string(key);
  if (s.missed.size() < 1024 && s.missed.insert(id).second)
    log::Warning("strings: no text for \"" + std::string(key) + "\" in " + s.language);
}

const Entry* FindIn(std::string_view language, std::string_view key) {
  const auto t = Tables().tables.find(language);
  if (t == Tables().tables.end()) return nullptr;
  const auto it = t->second.find(key);
  return it == t->second.end() ? nullptr : &it->second;
}

// The returned entry lives inside a table, so it is good only until that table is replaced or
// cleared.
const Entry* Lookup(std::string_view key) {
  StringTables& s = Tables();
  // Fixtures and tools that only set the asset root still read the shipped texts.
  if (s.rootLoaded != AssetRoot::Generation()) Strings::Load();
  if (s.current) {
    if (auto it = s.current->find(key); it != s.current->end()) return &it->second;
  }
  // Design-table texts are their own English source: no entry needed there, nothing to log.
  if (s.source && s.source != s.current) {
    if (auto it = s.source->find(key); it != s.source->end()) {
      NoteMiss(key);
      return &it->second;
    }
  }
  // The pointers are equal when the source language is in use or there are no tables at all;
  // neither case is logged.
  if (s.current != s.source) NoteMiss(key);
  return nullptr;
}

bool EnglishPluralOne(long long n) { return n == 1; }

// Chooses by the numeric argument named "count": in English 1 gives the "one" form, while 0 and 2
// give "other". An entry without a "one" form, or a call without a numeric count, also gets
// "other".
const std::string& Pick(const Entry& e, std::initializer_list<TrArg> args, std::string_view language) {
  if (!e.plural || !e.one) return e.other;
  // Only English's rule has a "one" form; languages without plurals never define it.
  const bool english = language.rfind("en", 0) == 0;
  for (const TrArg& a : args)
    if (a.name() == "count" && a.number()) return english && EnglishPluralOne(*a.number()) ? *e.one : e.other;
  return e.other;
}

// With n = 3, "{n} {{x}}" becomes "3 {x}": a doubled brace gives one literal brace, and a known
// name gives its argument. Inserted text is not scanned again, so braces in an argument stay as
// they are. The format must not be a view into out, which is cleared first.
void Fill(std::string& out, std::string_view format, std::initializer_list<TrArg> args) {
  out.clear();
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out.push_back(c);
      i += 2;
      continue;
    }
    if (c == '{') {
      const std::size_t close = format.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = format.substr(i + 1, close - i - 1);
        const TrArg* arg = nullptr;
        // There is no break, so the last of several arguments with the same name wins.
        for (const TrArg& a : args)
          if (a.name() == name) arg = &a;
        if (arg) {
          out.append(arg->text());
          i = close + 1;
          continue;
        }
      }
    }
    // Ordinary characters land here, and so does a brace with no partner or an unknown name; an
    // unknown "{foo}" therefore shows up unchanged.
    out.push_back(c);
    ++i;
  }
}

}  // namespace

TrArg::TrArg(std::string_view name, long long value) : name_(name), number_(value) {
  // to_chars writes no terminating zero, so the length has to be kept: -42 gives 3.
  const auto r = std::to_chars(digits_, digits_ + sizeof(digits_), value);
  length_ = static_cast<unsigned char>(r.ptr - digits_);
}

TrArg::TrArg(const TrArg& other)
    : name_(other.name_), text_(other.text_), number_(other.number_), length_(other.length_) {
  // An array cannot be copied from another in the initializer list, so the digits are copied here.
  std::copy(std::begin(other.digits_), std::end(other.digits_), digits_);
}

// Builds the new table aside and installs it only at the end, so a bad name or malformed JSON
// leaves an existing table for the language untouched. A single bad entry is logged and skipped
// without failing the rest.
bool Strings::LoadTable(std::string_view language, std::string_view json, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!IsLanguageName(language)) return fail("\"" + std::string(language) + "\" is not a language name");
  // The false turns exceptions off; a parse error comes back as a discarded value instead.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("a string table is one JSON object of key: text");
  Table table;
  for (const auto& [key, value] : doc.items()) {
    if (table.size() >= kMaxEntries) {
      log::Error("strings: " + std::string(language) + " has more than " + std::to_string(kMaxEntries) + " entries; the rest are left out");
      break;
    }
    Entry e;
    if (value.is_string()) {
      e.other = value.get<std::string>();
    } else if (value.is_object() && value.contains("other") && value["other"].is_string() &&
               (!value.contains("one") || value["one"].is_string())) {
      e.plural = true;
      e.other = value["other"].get<std::string>();
      if (value.contains("one")) e.one = value["one"].get<std::string>();
    } else {
      log::Error("strings: " + std::string(language) + " \"" + key + "\" must be a text or {\"one\": ..., \"other\": ...}; left out");
      continue;
    }
    table.emplace(key, std::move(e));
  }
  StringTables& s = Tables();
  s.tables.insert_or_assign(std::string(language), std::move(table));
  // Earlier misses may now have texts, and those that still lack one should be logged again.
  s.missed.clear();
  Relink();
  return true;
}

std::size_t Strings::Load() {
  StringTables& s = Tables();
  // Set before any reading, so a missing folder or broken file is not tried again at every lookup.
  s.rootLoaded = AssetRoot::Generation();
  // Each table's load relinks the language; the one in use must survive the tables before it.
  const std::string wanted = s.language;
  s.tables.clear();
  std::error_code ec;
  const std::filesystem::path folder = AssetRoot::Root() / "strings";
  std::vector<std::string> names;
  // With ec passed, a folder that cannot be opened gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".json") continue;
    const std::string stem = entry.path().stem().string();
    if (IsLanguageName(stem)) names.push_back(stem);
  }
  // Directory order is unspecified; sorting makes the load and log order repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const auto text = AssetRoot::ReadText("strings/" + name, {".json"});
    std::string why;
    if (!text) {
      log::Error("strings: strings/" + name + ".json cannot be read");
    } else if (!LoadTable(name, *text, &why)) {
      log::Error("strings: strings/" + name + ".json: " + why + "; that language is left out");
    }
  }
  if (!s.tables.count(kSource)) log::Error("strings: no English table (strings/en.json); texts show their keys");
  // Loading "en" before "zh-Hans" would have made Relink fall back to the source language, so the
  // choice is put back here. The Relink that follows is needed even if no file was loaded, because
  // current and source would still point into the cleared tables.
  s.language = wanted;
  Relink();
  return s.tables.size();
}

void Strings::Clear() {
  StringTables& s = Tables();
  // Marking the root as loaded keeps the next lookup from reading the shipped files over tables
  // the caller adds by hand. With none left, Relink also returns the language to the source.
  s.rootLoaded = AssetRoot::Generation();  // the caller's tables from now on
  s.tables.clear();
  s.missed.clear();
  Relink();
}

std::vector<std::string> Strings::Available() {
  if (Tables().rootLoaded != AssetRoot::Generation()) Load();
  std::vector<std::string> out;
  for (const auto& [name, table] : Tables().tables) out.push_back(name);
  // Moves the source language to the front and leaves the others in the map's sorted order.
  std::stable_partition(out.begin(), out.end(), [](const std::string& n) { return n == kSource; });
  return out;
}

bool Strings::IsAvailable(std::string_view language) {
  if (Tables().rootLoaded != AssetRoot::Generation()) Load();
  return Tables().tables.count(language) > 0;
}

bool Strings::SetLanguage(std::string_view language) {
  StringTables& s = Tables();
  // Comes first because it may load the tables, and loading can change s.language. An unknown
  // language leaves the present one in use.
  if (!IsAvailable(language)) return false;
  // No Relink here, so choosing the same language again does not move the generation.
  if (s.language == language) return true;
  s.language.assign(language);
  Relink();
  return true;
}

const std::string& Strings::Language() { return Tables().language; }
std::uint32_t Strings::Generation() { return Tables().generation; }

// Tries the full tag, then the bare language: "pt_BR.UTF-8" looks for "pt-BR" and then "pt".
// Returns an empty string when neither has a table.
std::string Strings::FromLocale(std::string_view locale) {
  // "zh_CN.UTF-8@x" -> "zh_CN"; "C" and "POSIX" say nothing about a language.
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "";
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  const std::string lang = tag.substr(0, tag.find('-'));
  std::string lower;
  for (char c : lang) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (IsAvailable(tag)) return tag;
  // A Chinese locale without a table of its own, such as "zh-CN", takes "zh-Hans" before plain
  // "zh".
  if (lower == "zh" && IsAvailable("zh-Hans")) return "zh-Hans";
  if (IsAvailable(lower)) return lower;
  return "";
}

// Looks in the named language alone, with no fallback and no load. A plural entry gives its
// "other" form.
const std::string* Strings::Find(std::string_view language, std::string_view key) {
  const auto t = Tables().tables.find(language);
  if (t == Tables().tables.end()) return nullptr;
  const auto it = t->second.find(key);
  return it == t->second.end() ? nullptr : &it->second.other;
}

std::vector<std::string> Strings::Keys(std::string_view language) {
  std::vector<std::string> out;
  if (const auto t = Tables().tables.find(language); t != Tables().tables.end())
    for (const auto& [key, e] : t->second) out.push_back(key);
  // The hash table has no useful order, so the keys are sorted for a stable result.
  std::sort(out.begin(), out.end());
  return out;
}

bool Strings::IsPlural(std::string_view language, std::string_view key) {
  const auto t = Tables().tables.find(language);
  if (t == Tables().tables.end()) return false;
  const auto it = t->second.find(key);
  return it != t->second.end() && it->second.plural;
}

// Returns a reference without copying. One into a table ends when that table is replaced or
// cleared, so fetch the text again after the generation changes.
const std::string& tr(std::string_view key) {
  if (const Entry* e = Lookup(key)) return e->other;
  // The key stands for itself, kept (node-stable) so the reference lives on.
  auto& keys = Tables().selfKeys;
  auto it = keys.find(key);
  if (it == keys.end()) it = keys.emplace(key).first;
  return *it;
}

void TrInto(std::string& out, std::string_view key, std::initializer_list<TrArg> args) {
  const Entry* e = Lookup(key);
  if (!e) {
    // The key itself serves as the format, so placeholders written in it are still filled.
    Fill(out, key, args);
    return;
  }
  Fill(out, Pick(*e, args, Tables().language), args);
}

std::string Strings::Format(std::string_view language, std::string_view key, std::initializer_list<TrArg> args) {
  if (Tables().rootLoaded != AssetRoot::Generation()) Load();
  std::string out;
  const Entry* e = FindIn(language, key);
  // The language changes along with the entry, so that Pick applies the source language's plural
  // rule to the source text.
  if (!e) e = FindIn(kSource, key), language = kSource;
  Fill(out, e ? std::string_view(Pick(*e, args, language)) : key, args);
  return out;
}

std::string tr(std::string_view key, std::initializer_list<TrArg> args) {
  std::string out;
  TrInto(out, key, args);
  return out;
}

}  // namespace eng
