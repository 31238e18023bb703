// Resident memory that opening the editor adds, with the repeats display fed: the drawing surfaces and the rest.
#include "IGraphicsHeadless.h"
#include "QuellmoorDelay.h"
#include "RepeatsDisplayControl.h"
#include "TempFolder.h"
#include "UiLock.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using qm::bench::ResidentBytes;

using iplug::igraphics::IGraphics;

constexpr double kMegabyte = 1e6;
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
constexpr int kMaxIdleTicks = 500; // 10 s: the longest prediction takes well under that

void FenceOffHome() {
  static const qm::test::TempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  setenv("PELLOQUINE_UPDATES_URL", "http://127.0.0.1:9/feed.json", 1);
}

IGraphics* MakeHeadlessGraphics(iplug::igraphics::IGEditorDelegate& delegate, int width, int height, int fps,
                                float scale) {
  return new iplug::igraphics::IGraphicsHeadless(delegate, width, height, fps, scale);
}

const RepeatsDisplayControl& Display(QuellmoorDelay& plugin) {
  return dynamic_cast<const RepeatsDisplayControl&>(
      *plugin.GetUI()->GetControlWithTag(QuellmoorDelay::kRepeatsDisplayTag));
}

// Idle ticks and frames as a host runs them, until the display shows a prediction that satisfies `shown`.
void TickUntil(QuellmoorDelay& plugin, const std::function<bool(const RepeatsDisplayControl&)>& shown) {
  for (int tick = 0; tick < kMaxIdleTicks && !shown(Display(plugin)); ++tick) {
    plugin.TickIdle();
    plugin.GetUI()->TickFrame();
    std::this_thread::sleep_for(kIdlePeriod);
  }
  if (!shown(Display(plugin))) throw std::runtime_error("the repeats display never showed the prediction");
}

// Every surface the graphics object holds: its back buffer, 4 bytes a pixel at the physical size.
double SurfaceBytes(const IGraphics& ui) { return 4.0 * ui.PhysicalWidth() * ui.PhysicalHeight(); }

QuellmoorDelay* NewPlugin(float scale) {
  auto* plugin = new QuellmoorDelay(iplug::InstanceInfo{}, MakeHeadlessGraphics);
  plugin->SetUIScale(scale);
  return plugin;
}

void Release(QuellmoorDelay* plugin) {
  plugin->CloseWindow();
  plugin->release();
}

// Opens the editor and feeds the display, first with the default settings, then with the longest echo train:
// 2 s on both sides at full feedback, whose simulation runs the delay lines over their whole length. Counters
// named `prefix` + what they show: the drawing surfaces, and the process's own memory added beyond them.
void MeasureEditor(QuellmoorDelay& plugin, const std::string& prefix, benchmark::State& state) {
  const double before = ResidentBytes("RssAnon:");
  plugin.OpenWindow(nullptr);
  plugin.GetUI()->TickFrame();
  const double surfaces = SurfaceBytes(*plugin.GetUI());
  state.counters[prefix + "surfaces_MB"] = surfaces / kMegabyte;
  state.counters[prefix + "open_rest_MB"] = (ResidentBytes("RssAnon:") - before - surfaces) / kMegabyte;

  TickUntil(plugin, [](const RepeatsDisplayControl& display) { return display.HasRepeats(); });
  state.counters[prefix + "fed_rest_MB"] = (ResidentBytes("RssAnon:") - before - surfaces) / kMegabyte;

  plugin.ChangeParamFromUI(kSync, 0.0);
  plugin.ChangeParamFromUI(kTimeL, 2000.0);
  plugin.ChangeParamFromUI(kTimeR, 2000.0);
  plugin.ChangeParamFromUI(kFeedback, 95.0);
  TickUntil(plugin, [](const RepeatsDisplayControl& display) {
    return !display.Repeats().empty() && display.Repeats().front().timeSec > 1.9;
  });
  state.counters[prefix + "longest_rest_MB"] = (ResidentBytes("RssAnon:") - before - surfaces) / kMegabyte;
}

// Memory of the process's own ("RssAnon"); the pages of the libraries' code and data that the editor brings in
// are counted apart ("files_MB"), as other users of those libraries in the host share them. In a fresh process:
// the first editor also pays what the libraries set up once per process (type systems, font caches); the next
// one, with the first still open so that nothing freed is reused, only what every editor costs.
void BM_EditorResidentMemory(benchmark::State& state) {
  FenceOffHome();
  const float scale = static_cast<float>(state.range(0)) / 100.f;
  const std::lock_guard lock(iplug::UiLock()); // as a host's UI thread
  for (auto _ : state) {
    const double filesBefore = ResidentBytes("RssFile:");
    QuellmoorDelay* first = NewPlugin(scale);
    MeasureEditor(*first, "first_", state);
    state.counters["files_MB"] = (ResidentBytes("RssFile:") - filesBefore) / kMegabyte;

    QuellmoorDelay* next = NewPlugin(scale);
    MeasureEditor(*next, "next_", state);
    Release(next);
    Release(first);
  }
}
BENCHMARK(BM_EditorResidentMemory)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
