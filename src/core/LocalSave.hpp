#pragma once
// The game's only door to its preference store: typed values under text keys, lists as JSON text.
// Backed by one SQLite database in the data directory (WAL journal). Every set is its own
// committed transaction, so a process killed at any moment keeps everything set before the kill.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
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

  /// How the database file keeps a commit atomic. Wal suits a real file system; Rollback keeps
  /// everything in the one file (a browser's storage copies whole changed files on every sync, and
  /// a write-ahead log would make each sync copy it too).
  enum class Journal { Wal, Rollback };
  /// Opens (creating when needed) the store at `file`. Closes any store open before. Returns false
  /// and logs when the database cannot be opened; the game then runs on a memory store.
  static bool Open(const std::filesystem::path& file, Journal journal = Journal::Wal);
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
  static void DeleteAll();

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
    nlohmann::json j = {{"target", list}};
    SetString(key, j.dump());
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
  /// Number of changes committed since the process started (every set, DeleteAll, ReplaceAll).
  /// A host that must copy the store elsewhere after a commit (the browser) compares it per frame.
  static std::uint64_t CommitCount();
  /// Runs "PRAGMA integrity_check"; true when the database reports "ok".
  static bool IntegrityOk();

 private:
  static bool ParseList(std::string_view key, const std::string& text, const std::function<bool(const nlohmann::json&)>& add);
};

}  // namespace cw
