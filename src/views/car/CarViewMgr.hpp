#pragma once
// Creates and rebinds the car view as parts start and complete, refreshes it on every delivery,
// and flies a copy of the finished car to a free parking place when it leaves the showcase.
#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "platform/scene/Node.hpp"
#include "views/car/CarView.hpp"

namespace cw {

class CarViewMgr : public Singleton<CarViewMgr> {
 public:
  /// Pool groups and template prefixes: the car under construction ("Zadazi" + model) and its
  /// parked copy ("ZadaziPark" + model).
  static constexpr const char* kCarGroup = "Zadazi";
  static constexpr const char* kParkGroup = "ZadaziPark";
  /// Under the parked copy: the flight's fire effects and the ground shadow.
  static constexpr const char* kFxPath = "FX";
  static constexpr const char* kShadowPath = "Shadow";
  /// The building car's ground position, in the environment's frame (BattleMgr::EnvToWorld);
  /// the camera frames the flying car as it frames this spot.
  static inline const glm::vec3 CarSpawnPos{-7.48f, 0.0f, 1.94f};
  /// Flight altitude (scene units) and the seconds of the rise and of the descent.
  static constexpr float offsetY = 23.0f;
  static constexpr float kRiseSeconds = 2.0f;
  static constexpr float kDescentSeconds = 2.0f;
  /// The lift step sent when the finished car has left: the lift's lowest position.
  static constexpr int kLiftHomeStep = 1;

  /// Start-up, after the car and camera managers: the view for a car in progress (bound to the
  /// last part, in table order, that is Building or BuildOver) and a lift step; then the handlers.
  void Init();
  void Clear();
  /// Every frame: the car overlay's line saying which facility's material the crew carries
  /// while the part under way waits (nothing is allocated unless that facility changes).
  void Update();
  ~CarViewMgr() override;

  // Where workers deliver car material: null while no car is in the scene (the units are then
  // handed over where the worker stands, without a flight).
  IBuild* GetCarView() const { return carView_; }
  eng::Node* GetStepTF() const { return carView_ ? carView_->GetStepTF() : nullptr; }

  /// The current view; null until one is created, then the last bound one (also while unbound).
  CarView* carView() const { return carView_; }
  /// The finished car's flying copy; it stays referenced after landing until the next flight.
  eng::Weak<eng::Node> MoveCarGO;
  eng::Weak<eng::Node> FX;
  const std::vector<eng::Weak<eng::Node>>& fireList() const { return fireList_; }

 private:
  friend class Singleton<CarViewMgr>;
  CarViewMgr() = default;
  CarView* BindView(CarPartData* part);
  void OnBuildCarTargetChange(Payload objs);
  void OnAirpartDataCountChange(Payload);
  void OnMoveCarToParking(Payload objs);
  void Fly(eng::Node& car, eng::Node* shadow, const glm::vec3& target);
  /// One car on its way to a parking place. Records are reused: a flight's tween callbacks carry
  /// only a pointer to theirs, so a flight allocates nothing once a record exists.
  struct CarFlight {
    eng::Weak<eng::Node> car;
    eng::Weak<eng::Node> shadow;
    glm::vec3 target{0.0f};
    bool flying = false;
  };
  /// A record no flight uses: landed, or its car (and with it the car's tweens) is gone.
  CarFlight& TakeFlight();

  std::map<std::string, std::unique_ptr<CarView>, std::less<>> carViewDic_;
  CarView* carView_ = nullptr;
  std::vector<eng::Weak<eng::Node>> fireList_;
  std::vector<std::unique_ptr<CarFlight>> flights_;
  bool registered_ = false;
};

}  // namespace cw
