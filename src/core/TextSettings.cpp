/*
 * Maps a stored flag to the global text scale, 1.25 when on and 1.0 when off; Apply repeats this
 * from the store.
 */
#include "core/TextSettings.hpp"

#include "core/LocalSave.hpp"
#include "platform/ui/Graphic.hpp"

namespace cw {

bool TextSettings::LargeText() { return LocalSave::GetInt(LARGE_TEXT_KEY, 0) != 0; }

void TextSettings::SetLargeText(bool on) {
  LocalSave::SetInt(LARGE_TEXT_KEY, on ? 1 : 0);
  eng::Text::SetGlobalScale(on ? kLargeScale : 1.0f);
}

void TextSettings::Apply() { eng::Text::SetGlobalScale(LargeText() ? kLargeScale : 1.0f); }

}  // namespace cw
