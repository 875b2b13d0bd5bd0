#pragma once
// The car under construction: one instance of a car-model template standing in the lift, whose
// pieces appear in proportion to each part's delivered share.
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Send.hpp"
#include "platform/scene/Node.hpp"
#include "views/common/IBuild.hpp"

namespace cw {

class BuildUI;
class CarPartData;

/// Template structure relied on: every child of the model root but the last is the node group of
/// one part (child k is the group of the part whose Index is k); the last child is not a part.
/// Within a group, nodes appear in order as the part fills; the last node only at completion.
class CarView : public IBuild {
 public:
  /// Index of the last part of a car: its pieces appear without the pop.
  static constexpr int LAST_PART_ID = 7;
  /// Seconds of the pop of a fresh piece: up to 1.1 x its size, then back.
  static constexpr float kPopUpSeconds = 0.35f;
  static constexpr float kPopBackSeconds = 0.2f;
  static constexpr float kPopOvershoot = 1.1f;

  /// Builds the node groups of the model instance `item` and its build overlay.
  explicit CarView(eng::Node& item);
  ~CarView() override;
  CarView(const CarView&) = delete;
  CarView& operator=(const CarView&) = delete;

  /// Binds to a part (the one last started or completed): listens for lift steps, places the car
  /// in the lift, shows the whole model by every part's progress and activates it.
  void SetData(CarPartData* part);
  /// Unbinds and hides the car.
  void ClearData();
  /// Shows the bound part's pieces by its progress; fresh pieces pop in when `isShowAnim` (not
  /// those of the last part).
  void RefreshModle(bool isShowAnim);
  /// The piece delivered material flies to: the one after the first hidden piece of the group
  /// being built (or after the last remembered one), clamped to the group's last piece. Null when
  /// the group does not exist.
  eng::Node* GetStepTF();

  /// Where workers stand to deliver, whatever side they come from (in front of the lift).
  glm::vec3 GetStandPos(const glm::vec3& from) override;
  /// The materials overlay: 1 unit left of and 6.5 behind the car, 1.2 up (in the environment's
  /// frame, which the shipped environment turns so that it stands beside the lift, clear of the
  /// car and of the parked cars above it).
  /// Where the overlay stands from the car, in the environment's frame (scene units): beside it
  /// on screen, and sideways a little higher, clear of the panel bender's overlay below.
  static constexpr float kBeside = 6.5f;
  static constexpr float kAbove = -1.0f;
  static constexpr float kLandscapeAbove = -2.5f;
  glm::vec3 GetBuildUIPos() override;
  glm::vec3 GetSchedulePos() override { return GetBuildUIPos(); }

  /// Which of n pieces are shown at progress p: the first ones while i / n < p, the last only at 1.
  static bool IsPieceShown(int i, int n, float p);

  /// The overlay of the car's materials; it stays above the lift, not riding it.
  std::unique_ptr<cw::BuildUI> BuildUI;
  CarPartData* carPartData() const { return carPartData_; }
  int step() const { return step_; }
  std::size_t GroupCount() const { return carPartDic_.size(); }
  /// The nodes of group `key` (empty when there is none).
  const std::vector<eng::Weak<eng::Node>>& Group(int key) const;

 private:
  struct Piece {
    eng::Weak<eng::Node> node;
    glm::vec3 scale{1.0f};  // the template's own, restored after a pop
  };
  void OnFreshLiftStep(Payload);
  void ApplyGroup(int key, float p, bool isShowAnim, bool pop);
  void Pop(Piece& piece);
  /// The back half of a running pop: the node and the size it returns to.
  struct PopBack {
    eng::Weak<eng::Node> node;
    glm::vec3 scale{1.0f};
  };
  static std::vector<PopBack>& PopBacks();
  static std::uint32_t PopBackRecord(eng::Node* node, const glm::vec3& scale);

  CarPartData* carPartData_ = nullptr;
  std::map<int, std::vector<Piece>> carPartDic_;
  std::map<int, std::vector<eng::Weak<eng::Node>>> groupNodes_;
  glm::vec3 pos_{-7.48f, 0.0f, 1.94f};  // in the environment's frame, like every fixed car place
  int step_ = 0;
  int curPaint_ = 0;
  bool listening_ = false;
};

}  // namespace cw
