#pragma once
// The debug panel's time controls: a frame sink between the host and the game that can hold the
// game still, let one frame through, or run two or eight game frames per frame shown. The game
// always steps by the frame's own time, so a faster run is the same game, sooner: what ×8 shows
// in one frame is what eight frames would have shown. Notifications (pause, focus, quit, back)
// and input pass straight through. It also keeps the frame times the panel's graph draws.
#include <array>
#include <chrono>
#include <cstddef>

#include "platform/host/FrameSink.hpp"

namespace cw::panel {

class TimeControl final : public eng::FrameSink {
 public:
  /// Frames kept for the graph.
  static constexpr std::size_t kHistory = 240;
  /// The speeds offered: game frames per host frame.
  static constexpr std::array<int, 3> kSpeeds{1, 2, 8};

  /// `game` must outlive this sink.
  explicit TimeControl(eng::FrameSink& game) : game_(game) {}

  void Step(float dt) override;
  void Pause(bool paused) override { game_.Pause(paused); }
  void Focus(bool focused) override { game_.Focus(focused); }
  void Quit() override { game_.Quit(); }
  void Back() override { game_.Back(); }
  void Pointer(const eng::PointerEvent& e) override { game_.Pointer(e); }

  /// Holds the game still (frames are still drawn, and the panel still acts).
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  /// While held: the next host frame steps the game once.
  void StepOnce() {
    if (held_) stepOnce_ = true;
  }
  /// Game frames per host frame: 1, 2 or 8 (other values are ignored).
  void SetSpeed(int framesPerFrame);
  int speed() const { return speed_; }

  /// Host frame times (milliseconds, the frame's dt) and the time the game's steps took in each
  /// (milliseconds of wall time), oldest first over the last kHistory frames: index 0 ..
  /// historySize()-1.
  std::size_t historySize() const { return count_; }
  float frameMs(std::size_t index) const { return frameMs_[Slot(index)]; }
  float stepMs(std::size_t index) const { return stepMs_[Slot(index)]; }
  /// Game frames stepped through this sink.
  long long gameFrames() const { return gameFrames_; }

 private:
  std::size_t Slot(std::size_t index) const { return (next_ + kHistory - count_ + index) % kHistory; }
  eng::FrameSink& game_;
  bool held_ = false;
  bool stepOnce_ = false;
  int speed_ = 1;
  std::array<float, kHistory> frameMs_{};
  std::array<float, kHistory> stepMs_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  long long gameFrames_ = 0;
};

}  // namespace cw::panel
