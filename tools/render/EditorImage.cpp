// Draws the editor with the headless graphics object, through the plug-in's own editor callbacks.
#include "EditorImage.h"

#include "IGraphicsHeadless.h"
#include "QuellmoorDelay.h"
#include "UiLock.h"

#include <mutex>

namespace qmrender {

namespace {

iplug::igraphics::IGraphics* MakeHeadlessGraphics(iplug::igraphics::IGEditorDelegate& delegate, int width, int height,
                                                  int fps, float scale) {
  return new iplug::igraphics::IGraphicsHeadless(delegate, width, height, fps, scale);
}

} // namespace

bool WriteEditorImage(const std::string& path, float scale, std::string& error) {
  // As a host's UI thread: the plug-in's idle timer waits until the picture is taken.
  const std::lock_guard lock(iplug::UiLock());
  auto* plugin = new QuellmoorDelay(iplug::InstanceInfo{}, MakeHeadlessGraphics);
  plugin->OpenWindow(nullptr);
  plugin->SetUIScale(scale);
  iplug::igraphics::IGraphics* ui = plugin->GetUI();
  ui->TickFrame();
  const bool written = ui->WritePNG(path.c_str());
  plugin->CloseWindow();
  plugin->release();
  if (!written)
    error = "could not write the image \"" + path + "\"";
  return written;
}

} // namespace qmrender
