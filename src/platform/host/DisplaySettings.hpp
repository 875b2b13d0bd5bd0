#pragma once
// Display settings the game asks for at start-up and the window host applies when it opens its
// window (and whenever they change). Headless runs keep them but have nothing to apply them to.
namespace eng {

struct DisplaySettings {
  /// Seconds of inactivity before the screen may sleep; kNeverSleep keeps it on.
  static constexpr int kNeverSleep = -1;
  static inline int sleepTimeout = kNeverSleep;
  /// Vertical blanks to wait per frame: 0 = no vertical sync, 1 = every blank.
  static inline int vSyncCount = 1;
  /// Frames per second the host aims for; 0 or less = the platform default (no cap of the game's own).
  static inline int targetFrameRate = 0;
  /// Back to the values above (eng::ResetEngine).
  static void Reset() {
    sleepTimeout = kNeverSleep;
    vSyncCount = 1;
    targetFrameRate = 0;
  }
};

}  // namespace eng
