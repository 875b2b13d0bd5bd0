#pragma once
// What the debug panel shows of the running game, read as plain rows so the panel's drawing only
// lays them out (and tests can read them without ImGui): the save keys, the workers with their
// states and errands, the builds under way with what they still lack, the resource points.
#include <string>
#include <vector>

#include "core/SaveValue.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw::panel {

/// Every save key with its value as text, keys in sorted order.
struct SaveKeyRow {
  std::string key;
  std::string value;
};
std::vector<SaveKeyRow> SaveKeyRows();
/// A stored value as the panel prints it (texts quoted).
std::string ValueText(const SaveValue& value);

struct WorkerRow {
  std::string who;    // "worker 3", "extra worker", "manager"
  std::string state;  // "Walk -> WaitProduction"
  std::string task;   // "BuildFacility 2 Glass for 1002, holds 1 Glass at 1001" or "-"
};
std::vector<WorkerRow> WorkerRows();

/// One material of a build under way: delivered / cost, and units not yet handed to workers.
struct NeedRow {
  EnumCurrencyType currency = EnumCurrencyType::None;
  int delivered = 0, cost = 0, unassigned = 0;
};
struct BuildRow {
  bool isCar = false;
  int id = 0;  // facility BuildIndex or car part id
  std::string title;
  std::string state;  // the BuildingState name
  std::vector<NeedRow> needs;
};
/// Facilities and car parts collecting material, in table order (facilities first).
std::vector<BuildRow> BuildRows();

struct PointRow {
  int id = 0;
  std::string name;
  int stock = 0, capacity = 0;
};
std::vector<PointRow> PointRows();

}  // namespace cw::panel
