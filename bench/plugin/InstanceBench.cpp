// Start-up cost of plug-in instances (create + initialize, first set-up) and their resident memory, measured
// on the shipped bundle through our own host.
#include "TempFolder.h"
#include "host/AudioBlock.h"
#include "host/Module.h"
#include "host/Plugin.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qm::bench::ResidentBytes;

using Clock = std::chrono::steady_clock;
constexpr int kBlockFrames = 512;

// The plug-in reads its data folder and may ask for updates: both are fenced off as in the tests.
void FenceOffHome() {
  static const qm::test::TempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  setenv("PELLOQUINE_UPDATES_URL", "http://127.0.0.1:9/feed.json", 1);
}

vst3host::Module& Bundle() {
  FenceOffHome();
  static const std::unique_ptr<vst3host::Module> module = [] {
    std::string error;
    auto opened = vst3host::Module::Open(QM_BUNDLE_PATH, error);
    if (!opened) throw std::runtime_error(error);
    return opened;
  }();
  return *module;
}

std::unique_ptr<vst3host::Plugin> NewInitialized() {
  std::string error;
  auto plugin = vst3host::Plugin::Create(Bundle(), error);
  if (!plugin || plugin->Initialize() != Steinberg::kResultOk) throw std::runtime_error("no instance: " + error);
  return plugin;
}

void SetUpAndStart(vst3host::Plugin& plugin, double sampleRate) {
  plugin.SetChannels(2, 2);
  plugin.Setup(sampleRate, kBlockFrames, Steinberg::Vst::kSample32);
  plugin.SetActive(true);
  plugin.SetProcessing(true);
}

void Process(vst3host::Plugin& plugin, double sampleRate, double seconds) {
  vst3host::AudioBlock block(2, 2, kBlockFrames);
  block.Context().sampleRate = sampleRate;
  block.Context().tempo = 120.0;
  std::uint32_t state = 1;
  for (int i = 0; i < kBlockFrames; ++i) {
    for (int c = 0; c < 2; ++c) block.SetInput(c, i, 0.25 * ((state = state * 1664525u + 1013904223u) * 0x1p-31 - 1.0));
  }
  const auto blocks = static_cast<long>(seconds * sampleRate / kBlockFrames);
  for (long b = 0; b < blocks; ++b) block.Process(*plugin.Processor(), kBlockFrames);
}

// Resident memory, in MB, that instances add to the process. It runs first, in a fresh process, and every
// instance stays alive until the end, so that no freed block changes where the next one's memory comes from.
void BM_ResidentMemory(benchmark::State& state) {
  Bundle();
  std::vector<std::unique_ptr<vst3host::Plugin>> instances;
  // One instance first, so that code and shared tables are already resident for the measured ones.
  instances.push_back(NewInitialized());
  SetUpAndStart(*instances.back(), 48000.0);
  Process(*instances.back(), 48000.0, 0.1);
  for (auto _ : state) {
    constexpr double kMegabyte = 1e6;
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
      const double before = ResidentBytes();
      instances.push_back(NewInitialized());
      SetUpAndStart(*instances.back(), rate);
      state.counters["setup_" + std::to_string(static_cast<int>(rate)) + "_MB"] =
          (ResidentBytes() - before) / kMegabyte;
    }
    double before = ResidentBytes();
    instances.push_back(NewInitialized());
    SetUpAndStart(*instances.back(), 48000.0);
    Process(*instances.back(), 48000.0, 60.0);
    state.counters["after_60s_48000_MB"] = (ResidentBytes() - before) / kMegabyte;

    before = ResidentBytes();
    for (int i = 0; i < 64; ++i) {
      instances.push_back(NewInitialized());
      SetUpAndStart(*instances.back(), 48000.0);
    }
    state.counters["idle_64_MB"] = (ResidentBytes() - before) / kMegabyte;
  }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// 64 idle instances after others have come and gone (the ones above, then a few more), as in a session where
// tracks were removed: the memory those freed must not make the new instances' rings resident in full.
void BM_ResidentMemoryAfterChurn(benchmark::State& state) {
  Bundle();
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      const auto gone = NewInitialized();
      SetUpAndStart(*gone, 48000.0);
      Process(*gone, 48000.0, 1.0);
    }
    std::vector<std::unique_ptr<vst3host::Plugin>> instances;
    const double before = ResidentBytes();
    for (int i = 0; i < 64; ++i) {
      instances.push_back(NewInitialized());
      SetUpAndStart(*instances.back(), 48000.0);
    }
    state.counters["idle_64_after_churn_MB"] = (ResidentBytes() - before) / 1e6;
  }
}
BENCHMARK(BM_ResidentMemoryAfterChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

// Creating and initialising an instance, as a host does when a track gets the effect. The instances stay alive
// until the end, so that each one gets memory as fresh as a host's new instance does.
void BM_CreateAndInitialize(benchmark::State& state) {
  Bundle();
  std::vector<std::unique_ptr<vst3host::Plugin>> instances;
  for (auto _ : state) {
    const auto start = Clock::now();
    instances.push_back(NewInitialized());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_CreateAndInitialize)->UseManualTime()->Iterations(64)->Unit(benchmark::kMicrosecond);

// The first processing set-up of a fresh instance at 48 kHz: setupProcessing, setActive and setProcessing.
void BM_FirstSetUpAt48k(benchmark::State& state) {
  Bundle();
  std::vector<std::unique_ptr<vst3host::Plugin>> instances;
  for (auto _ : state) {
    instances.push_back(NewInitialized());
    const auto start = Clock::now();
    SetUpAndStart(*instances.back(), 48000.0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_FirstSetUpAt48k)->UseManualTime()->Iterations(64)->Unit(benchmark::kMicrosecond);

} // namespace
