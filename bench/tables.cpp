// Parsing and converting a large facility-style table: the start-up cost of the design tables.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "support/AllocCounter.hpp"

namespace {

/// A facility table of `rows` rows with the shipped column set and realistic cell texts.
std::string MakeFacilityTable(int rows) {
  // Row i takes entry i % 10, so each of the ten types recurs every ten rows.
  static const char* kTypes[] = {"MetalPoint", "GlassPoint", "Researchers", "ResearchUnits", "MetalPieceDevice",
                                 "MetalStripDevice", "MetalCurvedDevice", "Glass3Device", "Glass4Device", "Paint"};
  // A title line, a line of column names, then the data rows. This shape and the 2 and 3 passed to
  // LoadTableByText belong together, so change them together.
  std::string text = "Generated facilities\n";
  text += "BuildIndex\tFacilityType\tMaxLevel\tDefUnlock\tUseResearch\tBaseGrass\tGrassAdd\tBaseIron\tIronAdd\tTittle\tContent\tIcon\t"
          "CreateTime\tCurrencyType\tProductionType\r\n";
  for (int i = 0; i < rows; ++i) {
    const char* type = kTypes[i % 10];
    // Fifteen cells in the order of the header above. Row 13, for example, gets BuildIndex 1013,
    // ResearchUnits, DefUnlock FALSE (13 % 10 is 3), BaseGrass 4 + 6 = 10 and BaseIron 6 + 3 = 9.
    // BuildIndex is 1000 + i, so no two rows share one.
    text += std::to_string(1000 + i) + "\t" + type + "\t10\t" + (i % 10 < 2 ? "TRUE" : "FALSE") + "\tFALSE\t" + std::to_string(4 + i % 7) +
            "\t6\t" + std::to_string(6 + i % 5) + "\t8\tFacility " + std::to_string(i) + "\tTurns one material into another.\t" + type +
            "\t2.5\tGlass\tGlass3\r\n";
  }
  return text;
}

void BM_ParseAndConvertFacilityTable(benchmark::State& state) {
  // A process-wide switch, turned back on after the loop.
  eng::log::SetStderrEnabled(false);
  const int rows = static_cast<int>(state.range(0));
  const std::string text = MakeFacilityTable(rows);
  // Read after the text is built, so building it does not count as a cost of loading.
  const auto allocsBefore = benchsupport::AllocationCount();
  for (auto _ : state) {
    // A fresh map in each iteration, so no load finds the rows of the one before.
    cw::RefMap<int, cw::RefFacilityData> map;
    const cw::TableInfo info = cw::D2TableMgr::LoadTableByText("facilitydata", text, 2, 3);
    cw::D2TableMgr::LoadByTable<int, cw::RefFacilityData>(map, info);
    // The indexes are distinct, so a smaller map means rows were dropped and the timing would be
    // worthless.
    if (map.size() != static_cast<std::size_t>(rows)) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(map);
  }
  state.counters["allocs_per_table"] =
      benchmark::Counter(static_cast<double>(benchsupport::AllocationCount() - allocsBefore) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  eng::log::SetStderrEnabled(true);
}
BENCHMARK(BM_ParseAndConvertFacilityTable)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
