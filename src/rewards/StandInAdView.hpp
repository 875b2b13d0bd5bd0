#pragma once
// The stand-in advertisement a player sees on this platform: a full-screen panel on the system
// layer with a countdown, shown while the stand-in bundle plays a rewarded advertisement or an
// interstitial. It swallows every tap meant for the game underneath; the game's clocks go on, as
// they do behind a real phone advertisement. Template: "ui/Prefab/StandInAd".
#include <string_view>

#include "core/SingletonSceneBehavior.hpp"
#include "core/GamePorts.hpp"

namespace eng {
class Node;
class Text;
class Image;
}  // namespace eng

namespace cw {

class StandInAdView : public SingletonSceneBehavior<StandInAdView>, public IStandInAdScreen {
 public:
  static constexpr std::string_view kTemplate = "StandInAd";  // under ui/Prefab/
  // Node paths of the template.
  static constexpr std::string_view kTagPath = "Tag/Text";
  static constexpr std::string_view kTitlePath = "Card/Title";
  static constexpr std::string_view kLinePath = "Card/Line";
  static constexpr std::string_view kCountdownPath = "Countdown/Text";
  static constexpr std::string_view kBarFillPath = "Bar/fill";

  /// The bundle's screen (the game session gives it to the adScreen port); the view itself is
  /// created with the first advertisement.
  static IStandInAdScreen& Screen();

  void BeginAd(StandInAdKind kind, float seconds) override;
  void EndAd() override;
  bool IsShowing() const;
  /// The countdown as shown ("Reward in 2"), for checks and screenshots.
  std::string_view CountdownText() const;

  void Awake() override;
  void Update() override;

 private:
  void Redraw();
  eng::Node* panel_ = nullptr;
  eng::Text* tag_ = nullptr;
  eng::Text* title_ = nullptr;
  eng::Text* line_ = nullptr;
  eng::Text* countdown_ = nullptr;
  eng::Image* barFill_ = nullptr;
  StandInAdKind kind_ = StandInAdKind::Rewarded;
  float total_ = 0.0f;      // seconds
  float remaining_ = 0.0f;  // seconds
  int shownSeconds_ = -1;   // whole seconds on the countdown, redrawn only when it changes
};

}  // namespace cw
