// Cost of one committed key write to the save store on disk (WAL journal): the median and the
// 99th percentile of single writes, target median <= 50 us; and of a busy frame's writes, each
// committed on its own against all of them in the frame's one transaction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LocalSave.hpp"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() { return fs::temp_directory_path() / ("cw_bench_save_" + std::to_string(::getpid())); }

template <class Write>
void MeasureWrites(benchmark::State& state, Write&& write) {
  fs::remove_all(BenchDir());
  cw::LocalSave::Open(BenchDir() / cw::LocalSave::kFileName);
  std::vector<double> us;
  us.reserve(1 << 16);
  int i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    write(i++);
    const auto t1 = std::chrono::steady_clock::now();
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
  }
  cw::LocalSave::Close();
  fs::remove_all(BenchDir());
}

// The common case: a record saving its new value under its own key (few distinct keys).
void BM_SetIntExistingKey(benchmark::State& state) {
  const std::string keys[] = {"BuildData_Facility_1003_Glass", "BuildData_Facility_1003_Metal", "FACILITY_LEVEL_1003"};
  MeasureWrites(state, [&](int i) { cw::LocalSave::SetInt(keys[i % 3], i); });
}
BENCHMARK(BM_SetIntExistingKey);

// A growing store: every write adds a key.
void BM_SetIntNewKey(benchmark::State& state) {
  MeasureWrites(state, [](int i) { cw::LocalSave::SetInt("KEY_" + std::to_string(i), i); });
}
BENCHMARK(BM_SetIntNewKey);

// The build queue written on the save request.
void BM_SetList(benchmark::State& state) {
  const std::vector<int> queue = {1001, 1002, 1003};
  MeasureWrites(state, [&](int) { cw::LocalSave::SetList<int>("CAR_RECORD_LIST", queue); });
}
BENCHMARK(BM_SetList);

// A busy frame: a delivery to a facility and one to a car part (count, then clamp-free), a
// state change and the queue written again unchanged. Arg 0: every write its own transaction (the
// store outside frames); 1: the frame's writes grouped and committed once at its end (the game).
void BM_BusyFrame(benchmark::State& state) {
  const bool grouped = state.range(0) != 0;
  MeasureWrites(state, [&](int i) {
    if (grouped) cw::LocalSave::SetFrameGrouping(true);
    cw::LocalSave::SetInt("BuildData_Facility_1003_Glass", i);
    cw::LocalSave::SetInt("BuildData_Facility_1003_Metal", i / 2);
    cw::LocalSave::SetInt("Car_BuildData_CarPart_1004_Glass3", i);
    cw::LocalSave::SetInt("CAR_PART_STATE_1004", 1 + i % 2);
    cw::LocalSave::SetList<int>("CAR_RECORD_LIST", {1004, 1005});
    if (grouped) cw::LocalSave::CommitFrame();
  });
}
BENCHMARK(BM_BusyFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
