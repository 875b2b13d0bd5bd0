#pragma once
// Which game event sounds like what: loads the cues and the site's music, and plays them from the
// bus's messages and the window manager's open and close, never from the windows' own code. Only
// the main state is heard (nothing plays while the game loads its saved state).
//
// Cue names and their assets ("sounds/<name>.ogg") are listed in docs/sound.md.
#include <cstdint>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "economy/EventList.hpp"
#include "platform/audio/Audio.hpp"

namespace cw {

enum class WindowType : std::int32_t;

/// The game's cues, in the order of the table in SoundCues.cpp.
enum class SoundCue : std::uint8_t {
  Tap,
  WindowOpen,
  WindowClose,
  Refusal,
  BuildStart,
  Delivery,
  BuildDone,
  PartDone,
  CarDone,
  CarFly,
  Reward,
  OfflineCollect,
  WorkerArrive,
  ManagerArrive,
  Count
};

class SoundCues : public Singleton<SoundCues> {
 public:
  /// Deliveries start at most this many times a second, however many workers unload at once.
  static constexpr int kDeliveriesPerSecond = 4;
  /// Vibration of a finished build and of a finished car, in milliseconds.
  static constexpr int kBuildPulseMs = 30;
  static constexpr int kCarPulseMs = 80;

  /// Loads every cue and the music, applies the stored sound switches, and starts listening.
  void Init();
  void InitMsg();
  void ClearMsg();

  eng::Cue cue(SoundCue c) const { return cues_[static_cast<int>(c)]; }
  eng::Cue music() const { return music_; }

 private:
  void Play(SoundCue c);
  void OnWindow(std::string_view name, WindowType type, bool open);
  void OnBuildStart(Payload);
  void OnDelivery(Payload);
  void OnBuildOver(Payload);
  void OnPartComplete(Payload);
  void OnCarToParking(Payload);
  void OnReward(Payload);
  void OnResources(Payload);
  void OnRewardShow(Payload p);

  eng::Cue cues_[static_cast<int>(SoundCue::Count)];
  eng::Cue music_;
  EventList<std::string_view, WindowType, bool>::Handle windowHandle_ = 0;
};

}  // namespace cw
