#pragma once
// The steps only a recording holds (carworks --record): its header, the frame times, the pointer
// events and the back key as the host handed them to the game, the screen's size, and the time
// scale (a debug tool's pause or fast-forward). The script
// reader parses them beside the player's and the finger's actions; a replay (app/Replay) plays
// them. Names and fields are a contract with recordings (docs/script-input.md).
#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/EnumNames.hpp"
#include "core/SaveValue.hpp"

namespace cw {

/// What a replay must match before it starts: the build's assets and tables, the session's
/// settings, and the save the recorded session began from.
struct RecordingHeader {
  std::string version;  // the game version that recorded (a differing one is only warned about)
  std::string assets;   // AssetFingerprint().assets
  std::string tables;   // AssetFingerprint().tables
  std::uint64_t seed = 0;
  double clock = 0.0;  // wall clock at the start, seconds since 1970 (it then follows game time)
  bool ads = true;     // the stand-in advertisements were available
  int width = 1080, height = 1920;  // screen pixels at the start
  std::string save;  // SaveFingerprint of the save the session started from
  int saveKeys = 0;  // its number of keys (for the refusal's text)
  /// That save itself, when it held any key: a replay puts it into an empty data folder.
  std::optional<SaveEntries> start;
};

struct RecordedStep {
  enum class Kind { Recording, Frames, Press, Move, Release, Cancel, Back, Screen, TimeScale };
  Kind kind = Kind::Frames;
  std::vector<float> frames;   // Frames: each frame's time in seconds, in order
  glm::dvec2 point{0.0};       // Press, Move, Release, Cancel: reference-screen pixels, top left
  int width = 0, height = 0;   // Screen: pixels
  float scale = 1.0f;          // TimeScale: game seconds per real second from here on
  RecordingHeader header;      // Recording
};

/// The step names of a recording ("do"), spelt as the kinds.
template <>
struct EnumInfo<RecordedStep::Kind> {
  using Kind = RecordedStep::Kind;
  static constexpr std::array<std::pair<Kind, std::string_view>, 9> entries{{
      {Kind::Recording, "Recording"},
      {Kind::Frames, "Frames"},
      {Kind::Press, "Press"},
      {Kind::Move, "Move"},
      {Kind::Release, "Release"},
      {Kind::Cancel, "Cancel"},
      {Kind::Back, "Back"},
      {Kind::Screen, "Screen"},
      {Kind::TimeScale, "TimeScale"},
  }};
};

/// The most frame times one Frames line holds (the recorder writes at most kFramesPerLine).
inline constexpr std::size_t kMaxFramesPerLine = 1000;
inline constexpr std::size_t kFramesPerLine = 60;
/// Largest time scale a recording may name (a debug tool's fast-forward).
inline constexpr double kMaxTimeScale = 1000.0;
/// Largest screen side a recording may name, in pixels.
inline constexpr int kMaxScreenSide = 16384;

/// True for the action names this module owns.
bool IsRecordedAction(std::string_view name);
/// Reads a recorded step from one script line (its "do" names a recorded action). Null with
/// `what` ("missing \"dt\"") when a field is missing or malformed.
std::optional<RecordedStep> ParseRecordedStep(const nlohmann::json& line, std::string* what);

/// Screen pixels (bottom-left origin, `width` x `height`) as reference-screen pixels (1080 x 1920,
/// top-left origin), and back. Computed in double: on a screen of the same size the round trip
/// gives back the very same float pixels, so a replay presses where the player pressed.
glm::dvec2 ScreenToReference(glm::vec2 pixels, int width, int height);
glm::vec2 ReferenceToPixels(glm::dvec2 reference, int width, int height);

}  // namespace cw
