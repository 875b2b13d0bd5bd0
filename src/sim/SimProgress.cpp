/*
 * Redraws one status line in place on standard error. Draw limits its own rate by the wall clock
 * and sets drawn_, and Finish blanks the line only when something was drawn.
 */
#include "sim/SimProgress.hpp"

#include <unistd.h>

#include <cstdio>

namespace cw {
namespace {
void Clock(char* out, std::size_t size, double seconds) {
  const auto s = static_cast<long long>(seconds < 0 ? 0 : seconds);
  // 3725.9 seconds prints as 1:02:05; hours are not wrapped into days.
  std::snprintf(out, size, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

SimProgress::SimProgress(double endSeconds, bool enabled)
    : end_(endSeconds), enabled_(enabled && isatty(STDERR_FILENO)), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

void SimProgress::Draw(double simSeconds) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const double wall = std::chrono::duration<double>(now - start_).count();
  // Nothing shows during the first wall second, and later redraws are at least 200 ms apart.
  if (wall < 1.0 || now - lastDraw_ < std::chrono::milliseconds(200)) return;
  lastDraw_ = now;
  const double speed = simSeconds / wall;
  char at[32], total[32], left[32];
  Clock(at, sizeof at, simSeconds);
  Clock(total, sizeof total, end_);
  // Uses the average speed since construction: 3600 simulated seconds left at 1200x shows 0:00:03.
  Clock(left, sizeof left, speed > 0 ? (end_ - simSeconds) / speed : 0);
  const int width = 30;
  const int filled = end_ > 0 ? static_cast<int>(width * simSeconds / end_) : width;
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
  bar[width] = 0;
  std::fprintf(stderr, "\r[%s] %s / %s  %.0fx  left %s ", bar, at, total, speed, left);
  std::fflush(stderr);
  drawn_ = true;
}

void SimProgress::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%80s\r", "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace cw
