// One frame of the preset bar at 2x whose current preset has a name of a megabyte (a hand-edited
// or hostile preset file), a different one every frame so nothing comes from the fit cache.
#include "FakeDelegate.h"
#include "PresetBarControl.h"

#include <benchmark/benchmark.h>

namespace {

using namespace iplug::igraphics;
using pelloquine::controls::PresetBarControl;

void PresetBarMegabyteName(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.f;
  test::FakeDelegate delegate;
  IGraphicsHeadless& g = delegate.OpenHeadless(1000, 456, scale);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.AttachPanelBackground(IColor(255, 19, 19, 19));
  std::string names[2];
  while (names[0].size() < (1u << 20)) names[0] += "Echo \xE2\x80\x94 ";
  names[1] = names[0] + "!";
  int current = 0;
  PresetBarControl::Style style;
  style.buttonColor = IColor(255, 20, 20, 20);
  style.frameColor = IColor(77, 250, 250, 250);
  style.textColor = IColor(255, 250, 250, 250);
  style.dimTextColor = IColor(107, 250, 250, 250);
  style.hoverColor = IColor(20, 250, 250, 250);
  style.warningColor = IColor(255, 255, 157, 46);
  style.text = IText(11.f, IColor(255, 250, 250, 250));
  style.backgroundColor = IColor(255, 17, 17, 17);
  style.bottomLineColor = IColor(26, 250, 250, 250);
  style.marginLeft = style.marginRight = 28.f;
  PresetBarControl::Callbacks callbacks;
  callbacks.currentPresetName = [&] { return names[current]; };
  callbacks.isPresetModified = [] { return true; };
  auto* bar = new PresetBarControl(IRECT(0, 0, 1000, 32), style, callbacks, [](const IRECT&) {});
  g.AttachControl(bar);
  for (auto _ : state) {
    current = 1 - current;
    bar->SetDirty(false);
    g.TickFrame();
    benchmark::DoNotOptimize(g.BackBuffer());
  }
}

BENCHMARK(PresetBarMegabyteName)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
