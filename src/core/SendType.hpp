/*
 * Gives each bus message a fixed integer code and ties that code to its spelled name. The enum
 * supplies the numbers, the two bounds repeat the ends of its range, and the EnumInfo
 * specialization holds a pair of code and text for each enumerator, in the same order.
 * SendTypeName turns a code into its text through the EnumName helper. The bounds and the table
 * are written by hand, not derived from the enum, so a new code has to be added to the enum, the
 * upper bound and the table together.
 */
#pragma once
// Every message code of the game's bus. Values are fixed: saved logs and tools refer to them.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/EnumNames.hpp"

namespace cw {

// The codes run from 1 to 53 without gaps, so 0 is not a message and a value-initialized SendType
// matches no enumerator. Because the underlying type is fixed, any 32-bit integer can be cast to
// SendType, numbers outside this list included. FacilityLevelChange (23) and FacilityLvChange (40)
// are separate codes; similar names are not aliases.
enum class SendType : std::int32_t {
  TimeUpdate = 1,
  LoadingProgress = 2,
  SignChane = 3,
  GradeChange = 4,
  ExpChange = 5,
  GoldChange = 6,
  ScoreChange = 7,
  RoleChange = 8,
  SignDayChange = 9,
  TryUnLockItem = 10,
  UnLockItemSuccess = 11,
  UseItemChange = 12,
  TaskComplete = 13,
  TaskValueChange = 14,
  LangChange = 15,
  BuildCarTargetChange = 16,
  FacilityBuildOver = 17,
  AirPartComplete = 18,
  AirpartDataCountChange = 19,
  FacilityCurrencyChange = 20,
  FacilityBuildStart = 21,
  WaitBuildTimeChange = 22,
  FacilityLevelChange = 23,
  BuildFacilityTargetChange = 24,
  FacilityResCountChange = 25,
  RefreshWorkerCarry = 26,
  ShowBuildUI = 27,
  ScheduleChange = 28,
  CarDataCountChange = 29,
  TrySaveData = 30,
  ADRewardShow = 31,
  ADRewardStateChange = 32,
  UnlockAllFacility = 33,
  CheatResetCar = 34,
  MoveCarToParking = 35,
  CheatCarComplete = 36,
  FollowCarCamera = 37,
  MoveBackCamera = 38,
  TryMoveCarToPark = 39,
  FacilityLvChange = 40,
  ADRewardShowBtn = 41,
  AddAdsResources = 42,
  RefreshResourcesCount = 43,
  AdRewardHide = 44,
  AdRewardUse = 45,
  CheatRewardADShow = 46,
  CheatRewardADHide = 47,
  CheatRewardAdReady = 48,
  RewardComplete = 49,
  FreshLift = 50,
  FreshLiftStep = 51,
  FreshGuide = 52,
  PlayZadaziGetFX = 53,
};

/// Lowest and highest code.
inline constexpr std::int32_t kFirstSendType = 1;
// A plain number that has to follow the last enumerator: adding code 54 means raising this to 54
// as well. With no gaps in the codes, kLastSendType - kFirstSendType + 1 = 53 is also how many
// there are.
inline constexpr std::int32_t kLastSendType = 53;

template <>
struct EnumInfo<SendType> {
  // The written size guards one direction: a 54th pair does not compile, but a size raised to 54
  // without a new pair does, and the extra element is then code 0 with an empty name. The pair of
  // a code sits at index code - 1, for example TrySaveData (30) at 29. The texts repeat the
  // enumerators letter for letter, including "SignChane" and the mix of "ADReward" and "AdReward".
  static constexpr std::array<std::pair<SendType, std::string_view>, 53> entries{{
      {SendType::TimeUpdate, "TimeUpdate"},
      {SendType::LoadingProgress, "LoadingProgress"},
      {SendType::SignChane, "SignChane"},
      {SendType::GradeChange, "GradeChange"},
      {SendType::ExpChange, "ExpChange"},
      {SendType::GoldChange, "GoldChange"},
      {SendType::ScoreChange, "ScoreChange"},
      {SendType::RoleChange, "RoleChange"},
      {SendType::SignDayChange, "SignDayChange"},
      {SendType::TryUnLockItem, "TryUnLockItem"},
      {SendType::UnLockItemSuccess, "UnLockItemSuccess"},
      {SendType::UseItemChange, "UseItemChange"},
      {SendType::TaskComplete, "TaskComplete"},
      {SendType::TaskValueChange, "TaskValueChange"},
      {SendType::LangChange, "LangChange"},
      {SendType::BuildCarTargetChange, "BuildCarTargetChange"},
      {SendType::FacilityBuildOver, "FacilityBuildOver"},
      {SendType::AirPartComplete, "AirPartComplete"},
      {SendType::AirpartDataCountChange, "AirpartDataCountChange"},
      {SendType::FacilityCurrencyChange, "FacilityCurrencyChange"},
      {SendType::FacilityBuildStart, "FacilityBuildStart"},
      {SendType::WaitBuildTimeChange, "WaitBuildTimeChange"},
      {SendType::FacilityLevelChange, "FacilityLevelChange"},
      {SendType::BuildFacilityTargetChange, "BuildFacilityTargetChange"},
      {SendType::FacilityResCountChange, "FacilityResCountChange"},
      {SendType::RefreshWorkerCarry, "RefreshWorkerCarry"},
      {SendType::ShowBuildUI, "ShowBuildUI"},
      {SendType::ScheduleChange, "ScheduleChange"},
      {SendType::CarDataCountChange, "CarDataCountChange"},
      {SendType::TrySaveData, "TrySaveData"},
      {SendType::ADRewardShow, "ADRewardShow"},
      {SendType::ADRewardStateChange, "ADRewardStateChange"},
      {SendType::UnlockAllFacility, "UnlockAllFacility"},
      {SendType::CheatResetCar, "CheatResetCar"},
      {SendType::MoveCarToParking, "MoveCarToParking"},
      {SendType::CheatCarComplete, "CheatCarComplete"},
      {SendType::FollowCarCamera, "FollowCarCamera"},
      {SendType::MoveBackCamera, "MoveBackCamera"},
      {SendType::TryMoveCarToPark, "TryMoveCarToPark"},
      {SendType::FacilityLvChange, "FacilityLvChange"},
      {SendType::ADRewardShowBtn, "ADRewardShowBtn"},
      {SendType::AddAdsResources, "AddAdsResources"},
      {SendType::RefreshResourcesCount, "RefreshResourcesCount"},
      {SendType::AdRewardHide, "AdRewardHide"},
      {SendType::AdRewardUse, "AdRewardUse"},
      {SendType::CheatRewardADShow, "CheatRewardADShow"},
      {SendType::CheatRewardADHide, "CheatRewardADHide"},
      {SendType::CheatRewardAdReady, "CheatRewardAdReady"},
      {SendType::RewardComplete, "RewardComplete"},
      {SendType::FreshLift, "FreshLift"},
      {SendType::FreshLiftStep, "FreshLiftStep"},
      {SendType::FreshGuide, "FreshGuide"},
      {SendType::PlayZadaziGetFX, "PlayZadaziGetFX"},
  }};
};

/// The enumerator's name ("TrySaveData"), or "" for a value outside the enumeration; log lines,
/// the debug panel's bus log and the scripts' debug codes spell codes with it.
constexpr std::string_view SendTypeName(SendType type) { return EnumName(type); }

}  // namespace cw
