#pragma once
// Where a recording (carworks --record) hears about what reaches the game outside the input a
// host hands it: a debug tool's button that runs a script action (Deliver, RewardFacility, ...)
// notes that action here when it runs it, and the recording keeps it as a script line at that
// point between frames, so a replay runs the same action at the same moment.
//
// Contract for callers: pass one script action as a JSON object with "do" and the action's fields
// and without "at" (the recorder stamps the time), exactly as a script would write it, e.g.
//   eng::recording::NoteAction(R"({"do": "Deliver", "facility": 1002, "currency": "Metal", "count": 6})");
// and note it on the main thread, in the same frame as the action runs. Time controls (pause,
// step, faster) need no note: they change the frames the host hands the game or
// eng::Time::timeScale, and the recording keeps both as they are before each frame. Without a recording running NoteAction does nothing and allocates nothing.
#include <string_view>

namespace eng {

/// What a recording implements (the app's recorder).
class ActionRecorder {
 public:
  virtual ~ActionRecorder() = default;
  /// One script action line, as NoteAction was given it.
  virtual void RecordAction(std::string_view line) = 0;
};

namespace recording {

/// The recording that hears notes from now on (null: none). Not owned; it must stay alive until
/// it is unset. Process-wide; eng::ResetEngine leaves it alone, since a recording spans the run.
void SetRecorder(ActionRecorder* recorder);
/// True while a recording listens.
bool Active();
/// Hands one script action line to the recording, if there is one.
void NoteAction(std::string_view line);

}  // namespace recording
}  // namespace eng
