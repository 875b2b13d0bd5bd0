/*
 * Each entry goes first to the live captures, then past the threshold, then to a stderr logger
 * and, while one is open, a file logger. A single state object, built on first use, holds the
 * loggers, switches and capture list. The stderr sink gathers text in one buffer, so batched and
 * immediate output share the same path and keep their order. Nothing here takes a lock, so all
 * calls belong on one thread.
 */
#include "platform/log/Log.hpp"

#include <spdlog/details/os.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

namespace eng::log {
namespace {

// Standard error, one line at a time or in batches (SetStderrBatching). The level is coloured as
// spdlog's colour sink does, on a colour terminal only.
class StderrSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  static constexpr std::size_t kBatchBytes = 64 * 1024;

  // The extra 1024 bytes leave room for the line that crosses the batch limit, since the size is
  // checked only after appending.
  StderrSink() : colours_(spdlog::details::os::in_terminal(stderr) && spdlog::details::os::is_color_terminal()) {
    waiting_.reserve(kBatchBytes + 1024);
  }
  // Entries still waiting at exit are written here, when the static state releases the sink.
  ~StderrSink() override { flush_(); }

  void SetBatching(bool on) {
    batching_ = on;
    if (!on) flush_();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    const std::string_view text(line.data(), line.size());
    // The formatter sets this range from the %^ and %$ marks. With "12:34:56.789 info hi" it is 13
    // to 17, so only "info" is coloured. An empty range, or one past the text, falls back to plain
    // output.
    if (colours_ && msg.color_range_end > msg.color_range_start && msg.color_range_end <= text.size()) {
      waiting_.append(text.substr(0, msg.color_range_start));
      waiting_.append(Colour(msg.level));
      waiting_.append(text.substr(msg.color_range_start, msg.color_range_end - msg.color_range_start));
      waiting_.append("\033[m");
      waiting_.append(text.substr(msg.color_range_end));
    } else {
      waiting_.append(text);
    }
    // A warning goes out at once, after whatever waited before it.
    if (!batching_ || msg.level >= spdlog::level::warn || waiting_.size() >= kBatchBytes) flush_();
  }
  void flush_() override {
    if (waiting_.empty()) return;
    std::fwrite(waiting_.data(), 1, waiting_.size(), stderr);
    std::fflush(stderr);
    // Clearing keeps the capacity, so later batches reuse the same memory.
    waiting_.clear();
  }

 private:
  static std::string_view Colour(spdlog::level::level_enum level) {
    switch (level) {
      case spdlog::level::info: return "\033[32m";
      case spdlog::level::warn: return "\033[33m\033[1m";
      default: return "\033[31m\033[1m";
    }
  }
  const bool colours_;
  bool batching_ = false;
  std::string waiting_;
};

struct LogState {
  std::shared_ptr<StderrSink> stderrSink;
  std::shared_ptr<spdlog::logger> stderrLogger;
  std::shared_ptr<spdlog::logger> fileLogger;
  bool stderrEnabled = true;
  Threshold threshold = Threshold::Info;
  // Not owned: each capture adds its own address when built and takes it off when destroyed.
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state = [] {
    LogState s;
    s.stderrSink = std::make_shared<StderrSink>();
    s.stderrLogger = std::make_shared<spdlog::logger>("carworks", s.stderrSink);
    s.stderrLogger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    s.stderrLogger->set_level(spdlog::level::info);
    return s;
  }();
  return state;
}

spdlog::level::level_enum ToSpd(Level level) {
  switch (level) {
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  // Reached only by a value outside the enum, which is then treated as an error.
  return spdlog::level::err;
}

}  // namespace

void Write(Level level, std::string_view message, std::string_view tag) {
  LogState& s = State();
  // Captures come before the threshold test, so they also see entries it drops. The text is copied
  // because the views may not outlive the call.
  for (LogCapture* c : s.captures) c->entries_.push_back(Entry{level, std::string(tag), std::string(message)});
  // Compares positions in two enums, so their orders must match: at Warning (1), Info (0) is
  // dropped and Error (2) passes. Off (3) lies above every level.
  if (static_cast<int>(level) < static_cast<int>(s.threshold)) return;
  const auto spd = ToSpd(level);
  if (tag.empty()) {
    // The message is an argument, not the format string, so braces in it are printed as they are.
    if (s.stderrEnabled) s.stderrLogger->log(spd, "{}", message);
    if (s.fileLogger) s.fileLogger->log(spd, "{}", message);
  } else {
    if (s.stderrEnabled) s.stderrLogger->log(spd, "[{}] {}", tag, message);
    if (s.fileLogger) s.fileLogger->log(spd, "[{}] {}", tag, message);
  }
}

bool OpenFile(const std::filesystem::path& dataDir) {
  LogState& s = State();
  try {
    std::filesystem::create_directories(dataDir);
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_st>((dataDir / "carworks.log").string(), 1 << 20, 3);
    s.fileLogger = std::make_shared<spdlog::logger>("carworks-file", sink);
    s.fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    // Lower entries may stay in the file's buffer until a warning, an error or CloseFile flushes
    // them.
    s.fileLogger->flush_on(spdlog::level::warn);
    return true;
  } catch (const std::exception& e) {
    // Dropped before the warning is written, so that entry, and later ones, cannot go to a file
    // logger left from an earlier call.
    s.fileLogger.reset();
    Write(Level::Warning, std::string("log file unavailable: ") + e.what());
    return false;
  }
}

void CloseFile() {
  LogState& s = State();
  if (s.fileLogger) s.fileLogger->flush();
  s.fileLogger.reset();
}

void SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

void SetStderrBatching(bool on) { State().stderrSink->SetBatching(on); }

// Reaches the stderr sink only; the file logger is left alone.
void Flush() { State().stderrLogger->flush(); }

void SetThreshold(Threshold threshold) { State().threshold = threshold; }

std::optional<Threshold> ParseThreshold(std::string_view name) {
  std::string lower(name);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "trace" || lower == "debug" || lower == "info") return Threshold::Info;
  if (lower == "warning" || lower == "warn") return Threshold::Warning;
  if (lower == "error" || lower == "err" || lower == "critical") return Threshold::Error;
  if (lower == "off") return Threshold::Off;
  return std::nullopt;
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& v = State().captures;
  // Searches by address, so captures may end in any order, not just last first.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.message);
  return out;
}
std::vector<std::string> LogCapture::Messages(Level level) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == level) out.push_back(e.message);
  return out;
}
bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }
std::size_t LogCapture::Count(std::string_view message) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.message == message; }));
}

}  // namespace eng::log
