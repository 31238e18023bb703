// The idle handler: every 20 ms on the UI thread, with or without an open editor.
#include "QuellmoorDelay.h"

void QuellmoorDelay::OnIdle() {
  mEditorWindow.RefreshPlatformScale();
  // A confirmed save runs first; the modified check then takes the saved preset as its reference.
  mPresets.RunPendingPresetSave();
  mPresets.CheckPresetModified();
}
