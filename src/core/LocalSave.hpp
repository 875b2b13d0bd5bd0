#pragma once
// The game's only door to its saved values: typed getters with a default for a missing key,
// typed setters, and lists of integers kept as {"target":[...]} text. Values live in memory (a
// read costs no statement, a set of the value a key already holds costs nothing); what changed
// reaches the store file (core/SaveStore.hpp) at the next commit.
//
// Commits: while the game runs its frames (SetFrameGrouping), everything set during one frame is
// committed as one transaction by CommitFrame() at its end; outside frames each set commits on
// its own. A commit writes every key changed since the last commit that succeeded, so a commit
// that fails (a full disk) is not lost: its changes ride on a later commit, which never lands on
// top of a lost one. The file therefore always holds the state at the end of some frame, and a
// killed process loses at most the frames since the last successful commit.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/SaveListText.hpp"
#include "core/SaveStore.hpp"
#include "core/SaveValue.hpp"

namespace cw {

class LocalSave {
 public:
  using Kind = SaveValue::Kind;
  using Value = SaveValue;
  using OpenResult = SaveStore::OpenResult;
  using Journal = SaveStore::Journal;
  static constexpr std::int32_t kApplicationId = SaveStore::kApplicationId;
  static constexpr const char* kCrashAfterCommitsEnv = SaveStore::kCrashAfterCommitsEnv;
  /// The file name used inside the data directory.
  static constexpr const char* kFileName = "save.db";

  /// Opens (creating when needed) the store at `file`. Returns false and logs when it is not a
  /// sound store of ours that can be written; the game then runs on a memory store.
  static bool Open(const std::filesystem::path& file);
  /// As Open, but says what it found. On Broken, Foreign and Failed no store is left open (reads
  /// give defaults, sets go to a memory store) and `error` holds the reason; such a file is never
  /// written to. On ReadOnly the stored values are read and nothing is ever written.
  static OpenResult OpenChecked(const std::filesystem::path& file, std::string* error, Journal journal = Journal::Wal);
  /// The game's start: a Broken file is moved aside to "<file>.broken-<unix seconds>" (with its
  /// journal files) and a fresh store is started; a ReadOnly one is played from memory with its
  /// stored progress; a Foreign or Failed one leaves the game on a memory store. Every case but
  /// Ok posts a notice for the screen (core/Notices.hpp).
  static OpenResult OpenForGame(const std::filesystem::path& file, Journal journal = Journal::Wal);
  /// A fresh, empty store in memory (tests; the fallback when no file can be opened).
  static void OpenInMemory();
  /// Commits what is pending and closes the store.
  static void Close();

  /// From now on sets wait for CommitFrame() (the game's frame loop turns this on before its
  /// first frame). Off: every set commits at once.
  static void SetFrameGrouping(bool on);
  /// Commits every change since the last successful commit as one transaction. Called at the end
  /// of each frame and on the pause, focus-loss and quit notifications; Close commits too. False
  /// when the commit failed or was put off after failures (the changes stay pending and a notice
  /// says progress is not being saved; later commits try again, about once a second at most).
  static bool CommitFrame();
  /// CommitFrame, then the store's log copied back into its file (off the main thread): the
  /// pause, focus-loss and quit notifications, after which the app may be killed.
  static bool CommitAndCheckpoint();
  /// Waits for a log copy under way (tests and tools that read the file while the game runs).
  static void SettleLog();
  /// Number of transactions this process has committed to the open store (diagnostics, tests).
  static std::int64_t CommittedTransactions();
  /// True while the open file store holds every change but the current frame's (false on a
  /// memory or read-only store, and while commits fail).
  static bool Keeping();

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

  /// Stores {"target":[...]} (compact) under `key`, for any range of integers (a vector, or a
  /// view over the caller's own records): the text is built in a kept buffer, so saving an
  /// unchanged or same-length list allocates nothing.
  template <class R>
    requires std::ranges::input_range<const R> && std::is_integral_v<std::ranges::range_value_t<const R>> &&
             (!std::is_same_v<std::ranges::range_value_t<const R>, bool>)
  static void SetList(std::string_view key, const R& list) {
    std::string& text = ListText();
    savelist::Begin(text);
    for (const auto v : list) savelist::Append(text, v);
    savelist::End(text);
    SetString(key, text);
  }
  template <class T>
  static void SetList(std::string_view key, const std::vector<T>& list) {
    SetList<std::vector<T>>(key, list);
  }
  /// The list under `key`; empty when missing, empty text, or text that is not the wrapper of
  /// integers that fit T (the last logs an error and leaves the stored text alone).
  template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
  static std::vector<T> GetList(std::string_view key) {
    std::vector<std::int64_t> values;
    if (!ReadList(key, static_cast<std::int64_t>(std::numeric_limits<T>::min()), static_cast<std::int64_t>(std::numeric_limits<T>::max()),
                  values))
      return {};
    return std::vector<T>(values.begin(), values.end());
  }

  /// Every entry as the game now holds it, keys in sorted (byte) order: for tests and scripts.
  static SaveEntries Entries();
  /// Replaces the whole store with `entries` in one transaction. On failure nothing changes and
  /// `error` says why.
  static bool ReplaceAll(const SaveEntries& entries, std::string* error);
  /// Runs "PRAGMA integrity_check" on the open store; true when it reports "ok".
  static bool IntegrityOk();

 private:
  static std::string& ListText();
  static bool ReadList(std::string_view key, std::int64_t min, std::int64_t max, std::vector<std::int64_t>& out);
};

}  // namespace cw
