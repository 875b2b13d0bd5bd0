/*
 * Takes a snapshot of the save entries, the workers, the builds and the resource points as rows of
 * text and numbers. The row functions walk the live game data and copy what they need, so a row
 * holds no pointer into the game and goes stale rather than dangling. Those that read a manager
 * first ask whether it exists, and without it they add no rows.
 */
#include "debug/PanelViews.hpp"

#include <cstdio>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "economy/BuildData.hpp"
#include "economy/BuildingState.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "workers/WorkerAgent.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerTask.hpp"

namespace cw::panel {

// Floats print with six significant digits, so 0.1234567 shows as 0.123457. Texts are quoted but
// not escaped: a quote inside one appears as it is.
std::string ValueText(const SaveValue& value) {
  switch (value.kind) {
    case SaveValue::Kind::Int: return std::to_string(value.i);
    case SaveValue::Kind::Float: {
      char text[40];
      std::snprintf(text, sizeof text, "%g", value.f);
      return text;
    }
    case SaveValue::Kind::Text: return "\"" + value.s + "\"";
  }
  return {};
}

std::vector<SaveKeyRow> SaveKeyRows() {
  std::vector<SaveKeyRow> rows;
  for (const auto& [key, value] : LocalSave::Entries()) rows.push_back({key, ValueText(value)});
  return rows;
}

namespace {

// Builds the errand text piece by piece: the type, what is to be brought and for which build, then
// what is held and where, each of the last two only when present. A worker with a task type but a
// null task gets the type name alone.
std::string TaskText(const WorkerAgent& w) {
  const WorkerTaskData& data = w.TaskData();
  if (data.WorkerTaskType == WorkerTaskType::None) return "-";
  std::string text = ToString(data.WorkerTaskType);
  const WorkerTask* task = data.WorkerTask;
  if (!task) return text;
  const BuildTaskData& b = task->BuildTaskData;
  text += " " + std::to_string(b.BuildCount) + " " + ToString(b.CurrencyType) + " for " + std::to_string(b.BuildIndex);
  if (b.IsUseResearch) text += " (research)";
  if (task->TargetCount > 0) text += ", holds " + std::to_string(task->TargetCount) + " " + ToString(task->targetCurrencyType);
  if (task->targetFacility) text += ", at " + std::to_string(task->targetFacility->BuildIndex());
  return text;
}

WorkerRow RowOf(std::string who, const WorkerAgent& w) {
  std::string state(EnumName(w.State()));
  // The arrow appears only while a different next state is set; otherwise the current state stands
  // alone.
  if (w.NextState() != w.State()) state += " -> " + std::string(EnumName(w.NextState()));
  return {std::move(who), std::move(state), TaskText(w)};
}

// Follows the order of the currency list, not that of the dictionary, and skips a listed currency
// that has no record.
void AddNeeds(const IBuildData& build, BuildRow& row) {
  for (EnumCurrencyType c : build.BuildCurrencyTypeList())
    if (const BuildData* need = build.BuildDataDic().Find(c)) row.needs.push_back({c, need->BuildCount(), need->CostCount(), need->TaskLeftCount()});
}

}  // namespace

std::vector<WorkerRow> WorkerRows() {
  std::vector<WorkerRow> rows;
  if (!WorkerMgr::Exists()) return rows;
  const WorkerMgr& mgr = WorkerMgr::Instance();
  int n = 0;
  // Numbers count from 1 by position in the manager's list, so they are labels for this snapshot,
  // not ids.
  for (const auto& w : mgr.Workers()) rows.push_back(RowOf("worker " + std::to_string(++n), *w));
  if (const WorkerAgent* w = mgr.RewardWorker()) rows.push_back(RowOf("extra worker", *w));
  if (const WorkerAgent* w = mgr.RewardManager()) rows.push_back(RowOf("manager", *w));
  return rows;
}

std::vector<BuildRow> BuildRows() {
  std::vector<BuildRow> rows;
  if (FacilityMgr::Exists())
    for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList()) {
      // Facilities in other states are left out. The two managers are tested separately, so car
      // parts are still listed when there is no FacilityMgr.
      if (f->State() != BuildingState::Building && f->State() != BuildingState::WaitBuildOver) continue;
      BuildRow row{false, f->BuildIndex(), f->RefData().Tittle + " (level " + std::to_string(f->Level()) + ")", ToString(f->State()), {}};
      AddNeeds(*f, row);
      rows.push_back(std::move(row));
    }
  if (CarMgr::Exists())
    for (const CarPartData* p : CarMgr::Instance().CarPartDataList()) {
      if (p->State() != BuildingState::Building && p->State() != BuildingState::WaitBuildOver) continue;
      BuildRow row{true, p->CarIndex(), p->RefData().PartName, ToString(p->State()), {}};
      AddNeeds(*p, row);
      rows.push_back(std::move(row));
    }
  return rows;
}

std::vector<PointRow> PointRows() {
  std::vector<PointRow> rows;
  if (!FacilityMgr::Exists()) return rows;
  // Metal comes before glass, and a point that is null is skipped, so there are zero to two rows.
  for (const FacilityPointData* p : {FacilityMgr::Instance().MetalFacility(), FacilityMgr::Instance().GlassFacility()})
    if (p) rows.push_back({p->BuildIndex(), ToString(p->Type()), p->ResCount(), p->MaxResCount()});
  return rows;
}

}  // namespace cw::panel
