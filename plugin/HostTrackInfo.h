// The host track that holds the plug-in: its title and colour, from REAPER's host extension where
// the host offers it, else from the VST3 channel context the framework keeps.
#pragma once

#include "AccentPalette.h"
#include "IPlugAPIBase.h"
#include "vst3/interfaces/ReaperHost.h"

#include <optional>
#include <string>

// UI thread only: `Attach` from the component's initialize, `Release` from terminate, the queries
// from the idle handler and the layout.
class HostTrackInfo {
public:
  // `channelContext` is the plug-in object, which outlives this.
  explicit HostTrackInfo(const iplug::IPlugAPIBase& channelContext) : mChannelContext(channelContext) {}
  ~HostTrackInfo() { Release(); }
  HostTrackInfo(const HostTrackInfo&) = delete;
  HostTrackInfo& operator=(const HostTrackInfo&) = delete;

  // Takes REAPER's extension and its functions when the host context offers them; once per object.
  // Until Attach and after Release the queries answer as if the host told nothing.
  void Attach(Steinberg::FUnknown* hostContext);
  void Release();

  std::optional<RgbColor> GetTrackColor() const;
  // "#3: Vox", "#3" for an unnamed track, or empty when the host tells nothing.
  std::string GetTrackTitle() const;

private:
  using GetSetMediaTrackInfoStringFunc = bool (*)(void* track, const char* parmname, char* stringNeedBig,
                                                  bool setNewValue);
  using GetMediaTrackInfoValueFunc = double (*)(void* track, const char* parmname);
  using ColorFromNativeFunc = void (*)(int col, int* rOut, int* gOut, int* bOut);

  const iplug::IPlugAPIBase& mChannelContext;
  Steinberg::IReaperHostApplication* mReaperHost = nullptr;
  GetSetMediaTrackInfoStringFunc mGetSetMediaTrackInfoString = nullptr;
  GetMediaTrackInfoValueFunc mGetMediaTrackInfoValue = nullptr;
  ColorFromNativeFunc mColorFromNative = nullptr;
  bool mAttached = false; // between the component's initialize and terminate
};
