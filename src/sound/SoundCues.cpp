/*
 * Turns bus messages and window openings and closings into sounds and short vibrations. Init loads
 * the table into cues_ and then calls InitMsg, which subscribes the handlers; ClearMsg removes
 * them using the same list. The handlers play through Play, which drops a cue outside the main
 * state. The music does not pass that gate: it starts when the main window opens.
 */
#include "sound/SoundCues.hpp"

#include <string>

#include "core/ClassName.hpp"
#include "core/GameStateMgr.hpp"
#include "core/SoundSettings.hpp"
#include "platform/haptics/Haptics.hpp"
#include "platform/ui/UiSystem.hpp"
#include "core/ADRewardType.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

namespace {

struct CueSpec {
  const char* name;  // also the asset, "sounds/<name>"
  eng::CueSettings settings;
};

// Four deliveries a second gives 0.25 s between two starts.
constexpr float kDeliverySpacing = 1.0f / static_cast<float>(SoundCues::kDeliveriesPerSecond);

// One row per SoundCue, in its order. Loudness is set here rather than in the files, so a cue
// can be balanced against the others without regenerating it.
constexpr CueSpec kCues[] = {
    {"tap", {eng::AudioBus::Effects, 0.6f, 2, 0.05f}},
    {"window_open", {eng::AudioBus::Effects, 0.6f, 1, 0.0f}},
    {"window_close", {eng::AudioBus::Effects, 0.5f, 1, 0.0f}},
    {"refusal", {eng::AudioBus::Effects, 0.7f, 1, 0.3f}},
    {"build_start", {eng::AudioBus::Effects, 0.8f, 2, 0.1f}},
    {"delivery", {eng::AudioBus::Effects, 0.35f, 2, kDeliverySpacing}},
    {"build_done", {eng::AudioBus::Effects, 0.9f, 2, 0.1f}},
    {"part_done", {eng::AudioBus::Effects, 0.9f, 2, 0.1f}},
    {"car_done", {eng::AudioBus::Effects, 1.0f, 1, 0.0f}},
    {"car_fly", {eng::AudioBus::Effects, 0.8f, 1, 0.0f}},
    {"reward", {eng::AudioBus::Effects, 0.9f, 1, 0.2f}},
    {"offline_collect", {eng::AudioBus::Effects, 0.9f, 1, 0.2f}},
    {"worker_arrive", {eng::AudioBus::Effects, 0.7f, 1, 0.0f}},
    {"manager_arrive", {eng::AudioBus::Effects, 0.7f, 1, 0.0f}},
};
// Catches a missing or extra row, but not two rows swapped: Init stores row i in cues_[i], and
// cue() indexes that array by the enum value.
static_assert(std::size(kCues) == static_cast<std::size_t>(SoundCue::Count));

constexpr const char* kMusicName = "site_loop";
constexpr float kMusicVolume = 0.45f;
constexpr float kMusicFadeIn = 2.0f;

// True only in the main state, so messages sent while saved state loads stay silent.
bool InMainState() { return GameStateMgr::Instance().curState == GameState::Main; }

// Every handler of this module, by code: registered and unregistered from the one list.
#define CW_SOUND_HANDLERS(X)                                      \
  X(ShowBuildUI, &SoundCues::OnBuildStart)                        \
  X(FacilityCurrencyChange, &SoundCues::OnDelivery)               \
  X(AirpartDataCountChange, &SoundCues::OnDelivery)               \
  X(FacilityBuildOver, &SoundCues::OnBuildOver)                   \
  X(AirPartComplete, &SoundCues::OnPartComplete)                  \
  X(MoveCarToParking, &SoundCues::OnCarToParking)                 \
  X(AdRewardUse, &SoundCues::OnReward)                            \
  X(RewardComplete, &SoundCues::OnReward)                         \
  X(RefreshResourcesCount, &SoundCues::OnResources)               \
  X(ADRewardShow, &SoundCues::OnRewardShow)

}  // namespace

void SoundCues::Init() {
  for (std::size_t i = 0; i < std::size(kCues); ++i) {
    cues_[i] = eng::Audio::Load(kCues[i].name, std::string("sounds/") + kCues[i].name, kCues[i].settings);
  }
  music_ = eng::Audio::Load(kMusicName, std::string("sounds/") + kMusicName, {eng::AudioBus::Music, kMusicVolume, 1, 0.0f});
  SoundSettings::Apply();
  // The tap cue is handed to the UI system and no handler here plays it, so the main-state gate in
  // Play does not cover it.
  eng::UiSystem::SetClickCue(cue(SoundCue::Tap));
  // Subscribes last, so a handler cannot run before its cue is loaded.
  InitMsg();
}

// Pair each call with ClearMsg: a second call would overwrite windowHandle_, and the earlier
// window listener could no longer be removed.
void SoundCues::InitMsg() {
#define CW_REGISTER(code, method) Send::RegisterMsg(SendType::code, BroadcastCallBack::Of<method>(this));
  CW_SOUND_HANDLERS(CW_REGISTER)
#undef CW_REGISTER
  windowHandle_ = WindowMgr::Instance().shown.Add(
      [this](std::string_view name, WindowType type, bool open) { OnWindow(name, type, open); });
}

void SoundCues::ClearMsg() {
// Builds the same method and object pair that InitMsg registered, which is how the bus finds the
// entry to remove.
#define CW_UNREGISTER(code, method) Send::UnregisterMsg(SendType::code, BroadcastCallBack::Of<method>(this));
  CW_SOUND_HANDLERS(CW_UNREGISTER)
#undef CW_UNREGISTER
  WindowMgr::Instance().shown.Remove(windowHandle_);
  windowHandle_ = 0;
}

void SoundCues::Play(SoundCue c) {
  if (InMainState()) eng::Audio::Play(cue(c));
}

void SoundCues::OnWindow(std::string_view name, WindowType type, bool open) {
  // Only the opening is caught here; closing the main window goes on to the type checks below.
  if (name == kMainWindowName && open) {
    // The site's music begins with the main screen and plays for the rest of the run.
    eng::Audio::PlayMusic(music_, kMusicFadeIn);
    return;
  }
  // Matched by name before the type checks, so a finished car sounds its own cue instead of the
  // modal one, and closing this window is silent.
  if (name == ClassName<GameOverWindow>()) {
    if (open) {
      Play(SoundCue::CarDone);
      if (InMainState()) eng::Haptics::Pulse(kCarPulseMs);
    }
    return;
  }
  if (type == WindowType::Tips) {
    // The message tip only ever says no ("Queue Max", "AD Is Not Ready").
    if (open) Play(SoundCue::Refusal);
    return;
  }
  // Types other than Tips and Modal make no sound of their own.
  if (type == WindowType::Modal) Play(open ? SoundCue::WindowOpen : SoundCue::WindowClose);
}

void SoundCues::OnBuildStart(Payload) { Play(SoundCue::BuildStart); }
// Facility stock and car part deliveries share this cue; its spacing in the table thins out
// bursts, not this handler.
void SoundCues::OnDelivery(Payload) { Play(SoundCue::Delivery); }

void SoundCues::OnBuildOver(Payload) {
  Play(SoundCue::BuildDone);
  // The pulse does not go through Play, so it needs its own main-state check.
  if (InMainState()) eng::Haptics::Pulse(kBuildPulseMs);
}

void SoundCues::OnPartComplete(Payload) { Play(SoundCue::PartDone); }
void SoundCues::OnCarToParking(Payload) { Play(SoundCue::CarFly); }
void SoundCues::OnReward(Payload) { Play(SoundCue::Reward); }
// AdsPanelView::CollectResources sends this message for the Resources reward as well as for
// offline earnings, so both sound this cue.
void SoundCues::OnResources(Payload) { Play(SoundCue::OfflineCollect); }

void SoundCues::OnRewardShow(Payload p) {
  // The payload is the reward type, then whether it is shown; a shorter payload or a false flag is
  // ignored.
  if (p.size() < 2 || !p[1].AsBool()) return;
  const auto type = p[0].AsEnum<ADRewardType>();
  // Other reward types arrive silently.
  if (type == ADRewardType::Manager) Play(SoundCue::ManagerArrive);
  else if (type == ADRewardType::CarWorker) Play(SoundCue::WorkerArrive);
}

}  // namespace cw
