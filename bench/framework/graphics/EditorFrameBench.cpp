// A full redraw of an editor-sized frame: sixty knobs with value arcs, rounded panels and captions.
#include "FakeDelegate.h"
#include "IControls.h"

#include <benchmark/benchmark.h>

namespace {

using namespace iplug::igraphics;

// A knob with a rounded backing plate and a caption, as the product's knobs look.
class CaptionedKnob : public IVKnobControl {
public:
  CaptionedKnob(const IRECT& bounds, int param, const IVStyle& style) : IVKnobControl(bounds, param, "", style) {}
  void Draw(IGraphics& g) override {
    // The order of the calls is the stacking order: plate, border, knob, caption. The inset of 1
    // keeps the border's stroke inside the control's bounds.
    g.FillRoundRect(IColor(255, 30, 30, 30), mRECT.GetPadded(-1.f), 6.f, &mBlend);
    g.DrawRoundRect(IColor(255, 70, 70, 70), mRECT.GetPadded(-1.f), 6.f, &mBlend);
    IVKnobControl::Draw(g);
    g.DrawText(IText(12.f, IColor(255, 250, 250, 250), "Roboto-Regular"), "1234.5 ms", mRECT.GetFromBottom(14.f),
               &mBlend);
  }
};

void FullRedraw(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.f;
  std::vector<iplug::igraphics::test::FakeParam> params;
  // One parameter for each knob index; the values cycle through 0, 0.1 up to 0.9, so the arcs
  // differ in length.
  for (int i = 0; i < 60; ++i) params.push_back(iplug::igraphics::test::Continuous("P", 0, 1, (i % 10) / 10.0));
  iplug::igraphics::test::FakeDelegate delegate(params);
  IGraphicsHeadless& g = delegate.OpenHeadless(1000, 456, scale);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.AttachPanelBackground(IColor(255, 19, 19, 19));
  const IVStyle style = DEFAULT_STYLE.WithDrawFrame(false)
                            .WithDrawShadows(false)
                            .WithWidgetFrac(0.92f)
                            .WithColor(kX1, IColor(255, 80, 200, 120))
                            .WithColor(kFG, IColor(255, 40, 40, 40));
  for (int i = 0; i < 60; ++i) {
    // Fifteen columns by four rows: the last knob, 59, starts at (920, 340) and ends at (980,
    // 416), inside the 1000 by 456 frame.
    const float x = 10.f + (i % 15) * 65.f, y = 10.f + (i / 15) * 110.f;
    g.AttachControl(new CaptionedKnob(IRECT(x, y, x + 60.f, y + 76.f), i, style));
  }
  // Sent after the knobs are attached, so that they show these values.
  delegate.SendCurrentParamValuesFromDelegate();
  for (auto _ : state) {
    // Without this, later frames would find nothing changed and skip the drawing to be measured.
    g.SetAllControlsDirty();
    g.TickFrame();
    benchmark::DoNotOptimize(g.BackBuffer());
  }
}

BENCHMARK(FullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
