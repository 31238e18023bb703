// One frame of the repeats display at 2x with a full train of 48 echoes gliding and jittering.
#include "FakeDelegate.h"
#include "ManualClock.h"
#include "RepeatsDisplayControl.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace iplug::igraphics;

std::vector<RepeatInfo> Train(double firstMs) {
  std::vector<RepeatInfo> echoes;
  for (int i = 1; i <= 24; ++i)
    for (bool right : {false, true}) {
      RepeatInfo echo;
      echo.timeSec = (firstMs * i + (right ? 0.5 * firstMs : 0.0)) / 1000.0;
      echo.right = right;
      echo.index = i;
      echo.levelDb = -1.5 * i;
      echo.highCutHz = 12000.0 / i;
      echoes.push_back(echo);
    }
  return echoes;
}

void RepeatsDisplayGliding(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.f;
  test::FakeDelegate delegate;
  IGraphicsHeadless& g = delegate.OpenHeadless(1000, 456, scale);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.AttachPanelBackground(IColor(255, 19, 19, 19));
  test::ManualClock clock;
  RepeatsDisplayControl::Now now;
  now.sync = false;
  auto* display = new RepeatsDisplayControl(
      IRECT(28, 108, 972, 232), IColor(255, 80, 200, 120), IText(11.5f, IColor(107, 250, 250, 250)),
      IText(10.f, IColor(97, 250, 250, 250)), [&now] { return now; }, clock.Clock());
  g.AttachControl(display, 3);
  bool longer = false;
  int frame = 0;
  for (auto _ : state) {
    // A new prediction every 30 frames, so the bars and the range are always on their way.
    if (frame++ % 30 == 0) {
      longer = !longer;
      now.timeLms = now.timeRms = longer ? 180.0 : 120.0;
      display->SetRepeats(Train(now.timeLms));
    }
    clock.Advance(0.016);
    g.TickFrame();
    benchmark::DoNotOptimize(g.BackBuffer());
  }
}

BENCHMARK(RepeatsDisplayGliding)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
