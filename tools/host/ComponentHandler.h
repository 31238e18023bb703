// The host's component handler: records every edit gesture and restart request the plug-in reports.
#pragma once

#include "RefCounted.h"
#include "vst3/interfaces/Host.h"

#include <mutex>
#include <vector>

namespace vst3host {

class ComponentHandler : public RefCounted<Steinberg::Vst::IComponentHandler> {
public:
  enum class EditKind { kBegin, kPerform, kEnd, kRestart };
  struct Edit {
    EditKind kind;
    Steinberg::Vst::ParamID id; // the restart flags for kRestart
    double value;
  };

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

  // Safe from any thread: plug-ins must call from the UI thread, but a test should see it when they do not.
  std::vector<Edit> TakeEdits();

private:
  void Record(Edit edit);

  std::mutex mMutex;
  std::vector<Edit> mEdits;
};

} // namespace vst3host
