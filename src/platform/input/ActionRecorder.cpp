/*
 * Holds one process-wide recorder pointer, unowned and unlocked, and hands each noted line to it
 * before returning.
 */
#include "platform/input/ActionRecorder.hpp"

namespace eng::recording {

namespace {
ActionRecorder* g_recorder = nullptr;
}

void SetRecorder(ActionRecorder* recorder) { g_recorder = recorder; }
bool Active() { return g_recorder != nullptr; }
void NoteAction(std::string_view line) {
  if (g_recorder) g_recorder->RecordAction(line);
}

}  // namespace eng::recording
