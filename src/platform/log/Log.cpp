#include "platform/log/Log.hpp"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <memory>

namespace eng::log {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> stderrLogger;
  std::shared_ptr<spdlog::logger> fileLogger;
  bool stderrEnabled = true;
  Threshold threshold = Threshold::Info;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state = [] {
    LogState s;
    s.stderrLogger = std::make_shared<spdlog::logger>("carworks", std::make_shared<spdlog::sinks::stderr_color_sink_st>());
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
  return spdlog::level::err;
}

}  // namespace

void Write(Level level, std::string_view message, std::string_view tag) {
  LogState& s = State();
  for (LogCapture* c : s.captures) c->entries_.push_back(Entry{level, std::string(tag), std::string(message)});
  if (static_cast<int>(level) < static_cast<int>(s.threshold)) return;
  const auto spd = ToSpd(level);
  if (tag.empty()) {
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
    s.fileLogger->flush_on(spdlog::level::warn);
    return true;
  } catch (const std::exception& e) {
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

void SetThreshold(Threshold threshold) { State().threshold = threshold; }

std::optional<Threshold> ParseThreshold(std::string_view name) {
  std::string lower(name);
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
