/*
 * Shows the stored settings and changes them at a tap. InitCtrl finds the controls, OnPreOpen
 * draws them, and InitMsg and ClearMsg attach and detach the tap handlers. The window keeps no
 * copy of a setting: each handler writes the new value through its settings class, and Refresh
 * reads everything back.
 */
#include "ui/SettingsWindow.hpp"

#include "core/LanguageSetting.hpp"
#include "core/SoundSettings.hpp"
#include "core/TextSettings.hpp"
#include "core/Util.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"

namespace cw {

namespace {
// The colours of an on and an off switch (the interface's green and grey).
constexpr glm::vec4 kOnColor{0x14 / 255.0f, 0xC8 / 255.0f, 0x19 / 255.0f, 1.0f};
// Channels are byte values scaled to 0..1: 0x89 is 137, and 137 / 255 is about 0.54.
constexpr glm::vec4 kOffColor{0x89 / 255.0f, 0x89 / 255.0f, 0x89 / 255.0f, 1.0f};
}  // namespace

std::string_view SettingsWindow::Version() { return CW_GAME_VERSION; }

void SettingsWindow::Toggle::Show(bool on) const {
  if (image) image->SetColor(on ? kOnColor : kOffColor);
  Util::SetTr(caption, on ? "settings.on" : "settings.off");
}

void SettingsWindow::InitCtrl() {
  eng::Node* root = &GetNode();
  btnClose_ = Util::GetChildControl<eng::Button>(root, kClosePath);
  for (auto [toggle, path] : {std::pair{&effects_, kEffectsPath}, std::pair{&music_, kMusicPath},
                              std::pair{&largeText_, kLargeTextPath}, std::pair{&language_, kLanguagePath}}) {
    // `toggle` points at the window's own member, so these writes outlast the loop's temporary
    // pairs.
    toggle->button = Util::GetChildControl<eng::Button>(root, path);
    toggle->image = Util::GetChildControl<eng::Image>(root, path);
    if (eng::Node* n = root->Find(path)) toggle->caption = Util::GetChildControl<eng::Text>(n, kToggleTextPath);
  }
  version_ = Util::GetChildControl<eng::Text>(root, kVersionPath);
}

void SettingsWindow::OnPreOpen() { Refresh(); }

// Must alternate with ClearMsg: the ids stored here are the only way to remove the listeners, and
// a second call would overwrite them.
void SettingsWindow::InitMsg() {
  if (btnClose_) closeListener_ = btnClose_->AddListener([this] { CloseWindow(); });
  if (effects_.button) effects_.listener = effects_.button->AddListener([this] { OnEffectsClick(); });
  if (music_.button) music_.listener = music_.button->AddListener([this] { OnMusicClick(); });
  if (largeText_.button) largeText_.listener = largeText_.button->AddListener([this] { OnLargeTextClick(); });
  if (language_.button) language_.listener = language_.button->AddListener([this] { OnLanguageClick(); });
}

void SettingsWindow::ClearMsg() {
  if (btnClose_) btnClose_->RemoveListener(closeListener_);
  if (effects_.button) effects_.button->RemoveListener(effects_.listener);
  if (music_.button) music_.button->RemoveListener(music_.listener);
  if (largeText_.button) largeText_.button->RemoveListener(largeText_.listener);
  if (language_.button) language_.button->RemoveListener(language_.listener);
}

// Flips the stored value, not the one on display, so the switch cannot get out of step with the
// setting.
void SettingsWindow::OnEffectsClick() {
  SoundSettings::SetEffectsOn(!SoundSettings::EffectsOn());
  Refresh();
}

void SettingsWindow::OnMusicClick() {
  SoundSettings::SetMusicOn(!SoundSettings::MusicOn());
  Refresh();
}

void SettingsWindow::OnLargeTextClick() {
  TextSettings::SetLargeText(!TextSettings::LargeText());
  Refresh();
}

void SettingsWindow::OnLanguageClick() {
  // The switch comes before Refresh, which reads the current language for every caption it sets.
  LanguageSetting::Set(LanguageSetting::Next());
  Refresh();
}

void SettingsWindow::Refresh() {
  effects_.Show(SoundSettings::EffectsOn());
  music_.Show(SoundSettings::MusicOn());
  largeText_.Show(TextSettings::LargeText());
  // The language in its own words, so a player who cannot read the current one finds theirs.
  const std::string& language = eng::Strings::Language();
  const std::string* name = eng::Strings::Find(language, "language.name");
  // The language row is no on/off switch, so it skips Toggle::Show and sets only its caption. If
  // the language has no "language.name" entry, its identifier is shown instead.
  if (language_.caption) language_.caption->SetText(name ? *name : language);
  Util::SetTr(version_, "settings.version", {{"version", Version()}});
}

}  // namespace cw
