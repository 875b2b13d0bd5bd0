#pragma once
// A game whose save lives in memory only, for suites that play a whole session and leave nothing
// on disk: the shipped assets, no log file, no analytics, and a wall clock that starts at a fixed
// second so offline earnings and timers come out the same on every run.
#include <string>

#include "game/GameSession.hpp"

namespace cwtest {

/// The wall clock's start, in Unix seconds (2027-01-15 08:00 UTC).
inline constexpr double kMemorySessionClock = 1.8e9;

inline cw::SessionConfig MemorySession(const std::string& hostName = "game") {
  cw::SessionConfig c;
  c.save = cw::SaveBackend::Memory;
  c.analytics = cw::AnalyticsSink::None;
  c.logFile = false;
  c.assets = CW_ASSETS_DIR;
  c.clockStart = kMemorySessionClock;
  c.hostName = hostName;
  return c;
}

}  // namespace cwtest
