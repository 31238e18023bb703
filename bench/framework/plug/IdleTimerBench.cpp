// What the idle timer costs while nothing is open: CPU time per second of 64 instances ticking with no editor.
#include "IPlugAPIBase.h"
#include "UiLock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kInstances = 64;
constexpr int kParams = 19; // as many as the product has

class IdlePlug : public iplug::IPlugAPIBase {
public:
  IdlePlug() : IPlugAPIBase(iplug::Config{.nParams = kParams}) {}
  ~IdlePlug() override { StopIdleTimer(); }
  void OnIdle() override { ++ticks; }
  int ticks = 0; // UI lock
};

// Each iteration is one second of wall time; the CPU column is the whole process's CPU time in it.
void IdleSecondWithoutEditors(benchmark::State& state) {
  std::vector<std::unique_ptr<IdlePlug>> plugs;
  {
    std::lock_guard lock(iplug::UiLock()); // as the factory holds it
    for (int i = 0; i < kInstances; ++i) {
      plugs.push_back(std::make_unique<IdlePlug>());
      plugs.back()->StartIdleTimer();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100)); // past the start
  int ticksBefore = 0;
  {
    std::lock_guard lock(iplug::UiLock());
    for (const auto& plug : plugs) ticksBefore += plug->ticks;
  }
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(1));
  std::lock_guard lock(iplug::UiLock()); // as the final release holds it
  int ticks = -ticksBefore;
  for (const auto& plug : plugs) ticks += plug->ticks;
  state.counters["ticks_per_s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  plugs.clear();
}

} // namespace

BENCHMARK(IdleSecondWithoutEditors)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
