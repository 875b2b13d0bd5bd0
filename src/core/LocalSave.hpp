#pragma once
// The game's only door to its preference store: typed values under text keys, lists as JSON text.
// Backed by one SQLite database in the data directory (WAL journal), marked as ours by its
// application id. While the game runs its frames, every set of one frame joins one transaction
// that CommitFrame() commits, so a killed process loses at most the frame it died in and the file
// always holds the state at the end of some frame. Outside frames each set commits on its own.
// Values are also kept in memory: reads cost no statement, and a set of the value a key already
// holds costs nothing.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <ranges>
#include <span>
#include <type_traits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

/// The list wrapper whose JSON form is {"target":[...]}.
template <class T>
struct Serialization {
  std::vector<T> target;
  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
  std::vector<T> ToList() const { return target; }
};

class LocalSave {
 public:
  /// The kind of a stored value.
  enum class Kind { Int, Float, Text };
  struct Value {
    Kind kind = Kind::Int;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;
    bool operator==(const Value&) const = default;
  };

  /// What opening a store file found.
  enum class OpenResult {
    Ok,       ///< ours (or new): open for reading and writing
    Broken,   ///< a file SQLite cannot read as a sound database (corrupt, truncated, not SQLite)
    Foreign,  ///< a sound SQLite database that is not a Carworks store: left untouched
    Failed,   ///< cannot be opened or written at all (missing rights, read-only folder, full disk)
  };
  /// Opens (creating when needed) the store at `file`. Closes any store open before. Returns false
  /// and logs when the database cannot be opened; the game then runs on a memory store.
  static bool Open(const std::filesystem::path& file);
  /// As Open, but on anything other than Ok no store is left open (reads give defaults, sets go
  /// to a memory store) and `error` holds SQLite's reason. A Foreign or Broken file is never
  /// written to.
  /// How the database file keeps a commit atomic. Wal suits a real file system; Rollback keeps
  /// everything in the one file between commits (a browser's storage copies whole changed files
  /// on every sync, and a write-ahead log would make each sync copy it too).
  enum class Journal { Wal, Rollback };
  static OpenResult OpenChecked(const std::filesystem::path& file, std::string* error, Journal journal = Journal::Wal);
  /// The game's start: a Broken file is moved aside to "<file>.broken-<unix seconds>" (with its
  /// journal files) and a fresh store is started; a Foreign or Failed one leaves the game on a
  /// memory store. Every case but Ok posts a notice for the screen (core/Notices.hpp).
  static OpenResult OpenForGame(const std::filesystem::path& file, Journal journal = Journal::Wal);
  /// The application id written into every store ("CWK1").
  static constexpr std::int32_t kApplicationId = 0x43574B31;
  /// Environment variable read by Open: when set to k > 0 the process kills itself (SIGKILL)
  /// right after its k-th committed transaction. Crash tests only; unset changes nothing.
  static constexpr const char* kCrashAfterCommitsEnv = "CARWORKS_SAVE_KILL_AFTER_COMMITS";

  /// From now on sets wait for CommitFrame() (the game's frame loop turns this on before its
  /// first frame). Off: every set commits at once.
  static void SetFrameGrouping(bool on);
  /// Commits every set since the last commit as one transaction. Called at the end of each frame
  /// and on the pause, focus-loss and quit notifications; Close commits too. False when the commit
  /// failed (the frame's changes are then lost and a notice says progress is not kept).
  static bool CommitFrame();
  /// Number of transactions this process has committed to the open store (diagnostics, tests).
  static std::int64_t CommittedTransactions();
  /// True while every write since opening has reached the store (false after a failed write or
  /// commit, or on a memory fallback).
  static bool Keeping();
  /// A fresh, empty store in memory (tests; the fallback when no file can be opened).
  static void OpenInMemory();
  static void Close();
  /// The file name used inside the data directory.
  static constexpr const char* kFileName = "save.db";

  static int GetInt(std::string_view key, int defaultValue);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static void SetString(std::string_view key, std::string_view value);
  /// True only when the stored integer is exactly 1; the default when absent.
  static bool GetBool(std::string_view key, bool defaultValue);
  static void SetBool(std::string_view key, bool value);
  static bool HasKey(std::string_view key);
  /// Removes every key; false (and `error`, when given, says why) when the delete failed.
  static bool DeleteAll(std::string* error = nullptr);

  /// The same, with the key taken as the text form of an object (an enumeration gives its name
  /// through an ADL-visible `ToString(value)`).
  template <class K>
    requires(!std::is_convertible_v<K, std::string_view>)
  static int GetInt(const K& obj, int defaultValue) {
    return GetInt(std::string_view(ToString(obj)), defaultValue);
  }
  template <class K>
    requires(!std::is_convertible_v<K, std::string_view>)
  static void SetInt(const K& obj, int value) {
    SetInt(std::string_view(ToString(obj)), value);
  }

  /// Stores {"target":[...]} (compact) under `key`.
  template <class T>
  static void SetList(std::string_view key, const std::vector<T>& list) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      SetList(key, std::span<const T>(list));
    } else {
      nlohmann::json j = {{"target", list}};
      SetString(key, j.dump());
    }
  }
  /// The same for any range of integers (a view over the caller's own records, say): the text is
  /// built in a kept buffer, so saving an unchanged or same-length list allocates nothing.
  template <class R>
    requires std::ranges::input_range<const R> && std::is_integral_v<std::ranges::range_value_t<const R>> &&
             (!std::is_same_v<std::ranges::range_value_t<const R>, bool>)
  static void SetList(std::string_view key, const R& list) {
    std::string& text = ListText();
    text.assign("{\"target\":[");
    bool first = true;
    for (const auto v : list) {
      if (!first) text += ',';
      first = false;
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
      text.append(digits, end);
    }
    text += "]}";
    SetString(key, text);
  }
  /// The list under `key`; empty when missing, empty text, or text that is not the wrapper (the
  /// last logs an error and leaves the stored text alone).
  template <class T>
  static std::vector<T> GetList(std::string_view key) {
    const std::string text = GetString(key, "");
    if (text.empty()) return {};
    std::vector<T> out;
    if (!ParseList(key, text, [&](const nlohmann::json& element) {
          if constexpr (std::is_integral_v<T>) {
            if (!element.is_number_integer()) return false;
            const auto v = element.get<std::int64_t>();
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
            out.push_back(static_cast<T>(v));
          } else {
            out.push_back(element.get<T>());
          }
          return true;
        })) {
      return {};
    }
    return out;
  }

  /// Every entry, keys in sorted (byte) order: for export and tools.
  static std::vector<std::pair<std::string, Value>> Entries();
  /// Replaces the whole store with `entries` in one transaction. On failure nothing changes and
  /// `error` says why.
  static bool ReplaceAll(const std::vector<std::pair<std::string, Value>>& entries, std::string* error);
  /// Every entry, as Entries(); false and `error` on a read error (a corrupt store).
  static bool ReadEntries(std::vector<std::pair<std::string, Value>>* out, std::string* error);
  /// Runs "PRAGMA integrity_check"; true when the database reports "ok".
  static bool IntegrityOk();

 private:
  static std::string& ListText();
  static bool ParseList(std::string_view key, const std::string& text, const std::function<bool(const nlohmann::json&)>& add);
};

}  // namespace cw
