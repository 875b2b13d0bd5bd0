#pragma once
// The strip of timed ad rewards on the main screen: a button for each reward on offer, counting
// down the time before the offer lapses, and a badge for each reward that is running, counting
// down its run. A tap on a button opens the ads window on that reward. The main screen builds the
// panel from its node "Root/ADRewardTime", refreshes and subscribes it when it opens, unsubscribes
// it when it closes and calls Update every frame.
#include <memory>
#include <string_view>
#include <vector>

#include "core/Send.hpp"
#include "platform/scene/Object.hpp"
#include "platform/tween/Tween.hpp"
#include "platform/ui/Button.hpp"
#include "core/ADRewardType.hpp"

namespace eng {
class Image;
class Node;
class Text;
}  // namespace eng

namespace cw {

class ADRewardInfo;

/// The offer button of one reward.
class ADRewardBtnView {
 public:
  static constexpr std::string_view kTextPath = "Text";
  static constexpr float kRefreshTime = 1.0f;  // seconds between redraws of the time text

  ADRewardBtnView(ADRewardType type, eng::Node* node);
  ~ADRewardBtnView();
  ADRewardBtnView(const ADRewardBtnView&) = delete;
  ADRewardBtnView& operator=(const ADRewardBtnView&) = delete;
  void Show(bool show);
  /// Visible exactly while the reward is offered.
  void Refresh();
  /// Per frame: the time text at most once a second, visible or not.
  void m_Update(float dt);

  ADRewardType type;
  eng::Node* go = nullptr;
  eng::Button* button = nullptr;
  eng::Text* txtTime = nullptr;
  ADRewardInfo* info = nullptr;
  float curTime = 0.0f;
  float refreshTime = kRefreshTime;

 private:
  void OnClick();
  void RefreshTime();
  eng::Weak<eng::Button> buttonRef_;  // the listener is removed only while the button lives
  int listener_ = -1;
};

/// The running badge of one reward.
class ADRewardTimeView {
 public:
  static constexpr std::string_view kIconPath = "icon";
  static constexpr std::string_view kTextPath = "Text";
  static constexpr float kRefreshTime = 1.0f;

  ADRewardTimeView(ADRewardType type, eng::Node* node);
  /// Shown with its time while the reward runs, hidden once it is back in Ready.
  void Refresh();
  void m_Update(float dt);

  ADRewardType type;
  eng::Node* go = nullptr;
  eng::Image* imgIcon = nullptr;
  eng::Text* txtTime = nullptr;
  ADRewardInfo* info = nullptr;
  float curTime = 0.0f;
  float refreshTime = kRefreshTime;

 private:
  void Show(bool show);
  void RefreshTime();
};

class RewardTimePanelProxy final {
 public:
  /// Child nodes of the panel: offer buttons, then running badges.
  static constexpr std::pair<std::string_view, ADRewardType> kButtons[] = {
      {"Extra Worker", ADRewardType::CarWorker},
      {"Resource Package", ADRewardType::Resources},
      {"Manager", ADRewardType::Manager},
  };
  static constexpr std::pair<std::string_view, ADRewardType> kBadges[] = {
      {"Worker_Buff", ADRewardType::CarWorker},
      {"Manager_Buff", ADRewardType::Manager},
  };

  /// Builds the buttons and badges on `panel` (the timers must exist: after the ad reward
  /// manager's start-up).
  explicit RewardTimePanelProxy(eng::Node* panel);
  ~RewardTimePanelProxy();
  RewardTimePanelProxy(const RewardTimePanelProxy&) = delete;
  RewardTimePanelProxy& operator=(const RewardTimePanelProxy&) = delete;

  /// Re-derives every button and badge from the timers.
  void Refresh();
  void InitMsg();
  void ClearMsg();
  void SetData() {
    Refresh();
    InitMsg();
  }
  void ClearData() { ClearMsg(); }
  /// Per frame, `dt` in seconds.
  void Update();
  void Update(float dt);

  eng::Node* ItemGO = nullptr;
  ADRewardBtnView* GetBtn(ADRewardType type) const;
  ADRewardTimeView* GetView(ADRewardType type) const;

 private:
  void AddBtn(eng::Node* node, ADRewardType type);
  void AddTimeView(eng::Node* node, ADRewardType type);
  void OnShowBtn(Payload objs);
  void OnRewardShow(Payload objs);
  void OnRewardHide(Payload objs);
  void OnStateChange(Payload objs);
  std::vector<std::unique_ptr<ADRewardBtnView>> btnDic_;
  std::vector<std::unique_ptr<ADRewardTimeView>> timeDic_;
  bool subscribed_ = false;
};

/// The flying reward button of the main screen ("FlyReward"), for the resource package: hidden
/// whenever the screen opens. While the package is on offer it flies in from beyond the right edge
/// (tweenerX carries it across, tweenerY drops it in an arc), lands at its resting place and bobs
/// there until the offer is taken or lapses. A tap, in flight or landed, opens the ads window on
/// the package; the window alone pays it, so the flight can be cut anywhere without a lost or
/// doubled reward.
class FlyRewardProxy final {
 public:
  static constexpr std::string_view kButtonPath = "Button";
  static constexpr float kFlyTime = 1.6f;     // seconds from the edge to the resting place
  static constexpr float kStartX = 1080.0f;   // canvas units right of the resting place: beyond the edge
  static constexpr float kDropHeight = 260.0f;  // canvas units above curY where the flight begins
  static constexpr float kBobHeight = 18.0f;  // canvas units of the landed button's bob
  static constexpr float kBobTime = 0.9f;     // seconds per half bob

  explicit FlyRewardProxy(eng::Node* node);
  ~FlyRewardProxy() { ClearData(); }
  FlyRewardProxy(const FlyRewardProxy&) = delete;
  FlyRewardProxy& operator=(const FlyRewardProxy&) = delete;
  /// Hides the button, subscribes its tap and the package's offer messages, and flies in at once
  /// when the package is already on offer.
  void SetData();
  /// Unsubscribes and stops the flight where it is (the main screen closes).
  void ClearData();
  /// True once the flight is over and the button rests (bobbing) at its landing place.
  bool landed() const { return landed_; }

  eng::Node* ItemGO = nullptr;
  ADRewardType rewardType = ADRewardType::Resources;
  eng::Button* button = nullptr;
  eng::Tween tweenerX;
  float curY = 150.0f;
  eng::Tween tweenerY;

 private:
  void Fly();
  void Land();
  void Bob(bool up);
  void Hide();
  void OnShowBtn(Payload objs);
  void OnRewardShow(Payload objs);
  void OnRewardHide(Payload objs);
  eng::Weak<eng::Button> buttonRef_;
  int listener_ = -1;
  bool subscribed_ = false;
  bool landed_ = false;
};

/// The main screen's panel and flying reward on `root`. A node without its contract children is
/// filled first from "ui/Prefab/ADRewardTime" or "ui/Prefab/FlyReward".
std::unique_ptr<RewardTimePanelProxy> MakeRewardTimePanel(eng::Node& root);
std::unique_ptr<FlyRewardProxy> MakeFlyReward(eng::Node& root);

}  // namespace cw
