#pragma once
// The engine log: three levels over spdlog, UTF-8 text throughout, to stderr and (once a data
// directory is known) to a rotating file. Tests attach a LogCapture to assert exact lines.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Level { Info, Warning, Error };

/// Writes one entry. `message` is UTF-8 and is passed through byte for byte. `tag` is optional
/// (the analytics service logs some errors under a tag); it is printed as "[tag] " in front.
void Write(Level level, std::string_view message, std::string_view tag = {});
inline void Info(std::string_view message) { Write(Level::Info, message); }
inline void Warning(std::string_view message) { Write(Level::Warning, message); }
inline void Error(std::string_view message) { Write(Level::Error, message); }

/// Adds the rotating file "carworks.log" (1 MiB x 3 files) in `dataDir`, creating the directory.
/// Returns false (and keeps logging to stderr) when the file cannot be opened.
bool OpenFile(const std::filesystem::path& dataDir);
/// Closes the log file; later entries go to stderr and captures only.
void CloseFile();
/// Silences or restores stderr output (tests and tools that print their own reports).
void SetStderrEnabled(bool enabled);
/// While on, entries below Warning wait and reach stderr together: at Flush() (the frame driver
/// calls it as each frame begins), when a warning or an error is written (after what waited, so
/// the order stays), once 64 KiB wait, when batching is turned off, and at exit. A scripted run
/// writes thousands of lines a second, and a write per line was a fifth of its CPU. A crash loses
/// at most what waited since its frame began (the log file keeps a buffer of its own too).
/// Default off: each entry is written as it comes.
void SetStderrBatching(bool on);
/// Writes out the entries waiting for stderr; nothing when none wait.
void Flush();

/// The least severe entry that reaches stderr and the log file; captures see every entry.
/// `Off` writes nothing to either. Default: Info.
enum class Threshold { Info, Warning, Error, Off };
void SetThreshold(Threshold threshold);
/// Reads a level name as --log-level and SPDLOG_LEVEL give it: "info", "warning" (or "warn"),
/// "error" (or "err"), "off"; spdlog's finer "trace" and "debug" read as "info" (the game writes
/// nothing finer), "critical" as "error". Case-insensitive; anything else is nullopt.
std::optional<Threshold> ParseThreshold(std::string_view name);

struct Entry {
  Level level;
  std::string tag;
  std::string message;
};

/// Records every entry written while it is alive (main thread only). Captures nest: each live
/// capture sees every entry.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  /// Messages only, in order, optionally filtered by level.
  std::vector<std::string> Messages() const;
  std::vector<std::string> Messages(Level level) const;
  /// True when some entry's message equals `message` exactly.
  bool Contains(std::string_view message) const;
  /// Number of entries whose message equals `message` exactly.
  std::size_t Count(std::string_view message) const;
  void Clear() { entries_.clear(); }

 private:
  friend void Write(Level, std::string_view, std::string_view);
  std::vector<Entry> entries_;
};

}  // namespace eng::log
