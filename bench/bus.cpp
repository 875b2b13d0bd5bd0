// Cost of one bus send to 10 handlers: time per send and heap allocations per send (target 0).
#include <benchmark/benchmark.h>

#include "core/Send.hpp"
#include "support/AllocCounter.hpp"

namespace {

struct Counter {
  std::int64_t sum = 0;
  // ScheduleChange arrives from Relay with no arguments, so the empty case must be tested before
  // p[0] is read; it adds 1, while the ten-handler benchmark's payload adds 3.
  void OnMsg(cw::Payload p) { sum += p.empty() ? 1 : p[0].AsInt(); }
};

void BM_SendTenHandlers(benchmark::State& state) {
  Counter handlers[10];
  for (auto& h : handlers) cw::Send::RegisterMsg(cw::SendType::FacilityResCountChange, cw::BroadcastCallBack::Of<&Counter::OnMsg>(&h));
  const cw::MsgArg payload[] = {cw::MsgArg::Int(3)};
  cw::Send::SendMsg(cw::SendType::FacilityResCountChange, cw::Payload(payload));  // warm the scratch list
  // Read after registration and the warm-up send, so their allocations stay out of the per-send
  // figure.
  const auto before = benchsupport::AllocationCount();
  for (auto _ : state) {
    cw::Send::SendMsg(cw::SendType::FacilityResCountChange, cw::Payload(payload));
    // Keeps the optimiser from discarding the handlers' additions as unused work.
    benchmark::DoNotOptimize(handlers[9].sum);
  }
  const auto allocs = benchsupport::AllocationCount() - before;
  state.counters["allocs_per_send"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  // The bus was given the addresses of these local counters, so they must come off it before the
  // array goes out of scope.
  for (auto& h : handlers) cw::Send::UnregisterMsg(cw::SendType::FacilityResCountChange, cw::BroadcastCallBack::Of<&Counter::OnMsg>(&h));
}
BENCHMARK(BM_SendTenHandlers);

// The same with one nested send per delivery (a handler announcing a follow-up change).
struct Relay {
  void OnMsg(cw::Payload) { cw::Send::SendMsg(cw::SendType::ScheduleChange); }
};

// One iteration is two sends: CarDataCountChange reaches the relay, whose ScheduleChange reaches
// the ten counters. allocs_per_send therefore covers the pair.
void BM_SendNested(benchmark::State& state) {
  Counter handlers[10];
  Relay relay;
  cw::Send::RegisterMsg(cw::SendType::CarDataCountChange, cw::BroadcastCallBack::Of<&Relay::OnMsg>(&relay));
  for (auto& h : handlers) cw::Send::RegisterMsg(cw::SendType::ScheduleChange, cw::BroadcastCallBack::Of<&Counter::OnMsg>(&h));
  // Warms both levels of sending before the count starts.
  cw::Send::SendMsg(cw::SendType::CarDataCountChange);
  const auto before = benchsupport::AllocationCount();
  for (auto _ : state) {
    cw::Send::SendMsg(cw::SendType::CarDataCountChange);
    benchmark::DoNotOptimize(handlers[9].sum);
  }
  const auto allocs = benchsupport::AllocationCount() - before;
  state.counters["allocs_per_send"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SendNested);

}  // namespace

BENCHMARK_MAIN();
