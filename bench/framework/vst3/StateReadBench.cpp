// Cost of a host state restore by the size of the state: it must grow linearly.
#include "IPlugVST3.h"
#include "UiLock.h"

#include "host/ComPtr.h"
#include "host/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace {

// Three parameters read as the plain list; everything behind them is trailing bytes a state may carry.
class ThreeParamPlug : public iplug::IPlugVST3 {
public:
  ThreeParamPlug() : IPlugVST3({}, iplug::Config{.nParams = 3, .channelIOStr = "2-2"}) {
    for (int i = 0; i < 3; ++i) GetParam(i)->InitDouble("Value", 0, 0, 1, 0.01);
  }
  ~ThreeParamPlug() override { StopIdleTimer(); }
  void ProcessBlock(iplug::sample**, iplug::sample**, int) override {}
};

void ReadState(benchmark::State& state) {
  const std::lock_guard lock(iplug::UiLock()); // keeps the plug-in's idle ticks out of the timing
  auto component = vst3host::ComPtr<Steinberg::Vst::IComponent>::Adopt(new ThreeParamPlug);
  component->initialize(nullptr);
  const std::vector<char> bytes(static_cast<size_t>(state.range(0)), '\0');
  for (auto _ : state) {
    state.PauseTiming();
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>(bytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(component->setState(stream.Get()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  component->terminate();
}

} // namespace

BENCHMARK(ReadState)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
