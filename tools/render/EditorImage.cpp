// Draws the editor with the headless graphics object, through the plug-in's own editor callbacks.
#include "EditorImage.h"

#include "IGraphicsHeadless.h"
#include "QuellmoorDelay.h"
#include "RepeatsDisplayControl.h"
#include "UiLock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace qmrender {

namespace {

iplug::igraphics::IGraphics* MakeHeadlessGraphics(iplug::igraphics::IGEditorDelegate& delegate, int width, int height,
                                                  int fps, float scale) {
  return new iplug::igraphics::IGraphicsHeadless(delegate, width, height, fps, scale);
}

constexpr int kRepeatsDisplayTag = 3;
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
// Long enough for the first prediction of the echoes on a loaded machine.
constexpr int kMaxIdleTicks = 50;

// Idle ticks as the host would run them, until the display shows its first prediction of the echoes
// (and the status line is written), or for a second at most.
void RunIdleUntilTheEchoesShow(QuellmoorDelay& plugin) {
  for (int tick = 0; tick < kMaxIdleTicks; ++tick) {
    plugin.TickIdle();
    const auto* display =
        dynamic_cast<const RepeatsDisplayControl*>(plugin.GetUI()->GetControlWithTag(kRepeatsDisplayTag));
    if (!display || display->HasRepeats()) return;
    std::this_thread::sleep_for(kIdlePeriod);
  }
}

} // namespace

bool WriteEditorImage(const std::string& path, float scale, std::string& error) {
  // As a host's UI thread: the plug-in's idle timer waits until the picture is taken.
  const std::lock_guard lock(iplug::UiLock());
  auto* plugin = new QuellmoorDelay(iplug::InstanceInfo{}, MakeHeadlessGraphics);
  plugin->OpenWindow(nullptr);
  plugin->SetUIScale(scale);
  RunIdleUntilTheEchoesShow(*plugin);
  iplug::igraphics::IGraphics* ui = plugin->GetUI();
  ui->TickFrame();
  const bool written = ui->WritePNG(path.c_str());
  plugin->CloseWindow();
  plugin->release();
  if (!written) error = "could not write the image \"" + path + "\"";
  return written;
}

} // namespace qmrender
