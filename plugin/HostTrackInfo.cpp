// Host track information: REAPER's extension functions, else the VST3 channel context.
#include "HostTrackInfo.h"

#include "NumberFormat.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bit 24 marks a colour that was set on the track; the lower 24 bits hold the colour itself.
constexpr uint32_t kReaperCustomColorFlag = 0x1000000;
constexpr size_t kMaxTitleBytes = 560;
// The name is taken up to 511 bytes; the buffer is larger because REAPER's call takes no size.
constexpr size_t kTrackNameBytes = 512;
constexpr size_t kTrackNameBufferBytes = 4096;

// A host-provided double as an int32 the way a C cast would give it, without the undefined
// behaviour of a cast from a value that does not fit.
int32_t TruncateToInt32(double value) {
  // NaN and infinity give 0, as do magnitudes from 2^32 up. What remains fits int64, and its low
  // 32 bits are reinterpreted: 4294967295.0 becomes -1, and -1.9 becomes -1.
  if (!std::isfinite(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= 0x1p32 || truncated <= -0x1p32) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(truncated)));
}

std::string NumberedTitle(int32_t number, const std::string& name) {
  std::string title = "#";
  title += iplug::FormatInt(number);
  if (!name.empty()) {
    title += ": ";
    title += name;
  }
  // The prefix takes at most 14 bytes ("#-2147483648: "), so a REAPER name of 511 bytes stays
  // below the limit at 525. The cut matters for longer channel context names.
  iplug::TruncateUtf8(title, kMaxTitleBytes);
  return title;
}

template <typename Func>
Func LookUp(Steinberg::IReaperHostApplication& host, const char* name) {
  // The result may be null, so the queries test each function before they use it.
  return reinterpret_cast<Func>(host.getReaperApi(name));
}

} // namespace

void HostTrackInfo::Attach(Steinberg::FUnknown* hostContext) {
  // Set before any REAPER test, so that hosts without the extension are still answered from the
  // channel context.
  mAttached = true;
  // A second call keeps the interface already held; querying again would take another reference
  // that Release does not give back.
  if (!hostContext || mReaperHost) return;
  void* reaper = nullptr;
  if (hostContext->queryInterface(Steinberg::IReaperHostApplication::kIid.Data(), &reaper) != Steinberg::kResultOk ||
      !reaper)
    return;
  // queryInterface hands over a reference, which this object owns until Release.
  mReaperHost = static_cast<Steinberg::IReaperHostApplication*>(reaper);
  mGetSetMediaTrackInfoString = LookUp<GetSetMediaTrackInfoStringFunc>(*mReaperHost, "GetSetMediaTrackInfo_String");
  mGetMediaTrackInfoValue = LookUp<GetMediaTrackInfoValueFunc>(*mReaperHost, "GetMediaTrackInfo_Value");
  mColorFromNative = LookUp<ColorFromNativeFunc>(*mReaperHost, "ColorFromNative");
}

void HostTrackInfo::Release() {
  // Can run twice: the destructor calls it again after terminate, and by then the host pointer is
  // null.
  mAttached = false;
  mGetSetMediaTrackInfoString = nullptr;
  mGetMediaTrackInfoValue = nullptr;
  mColorFromNative = nullptr;
  if (mReaperHost) {
    mReaperHost->release();
    mReaperHost = nullptr;
  }
}

std::optional<RgbColor> HostTrackInfo::GetTrackColor() const {
  if (!mAttached) return std::nullopt;
  if (mReaperHost && mGetMediaTrackInfoValue && mColorFromNative) {
    if (void* track = mReaperHost->getReaperParent(Steinberg::kReaperParentTrack)) {
      const auto color = static_cast<uint32_t>(TruncateToInt32(mGetMediaTrackInfoValue(track, "I_CUSTOMCOLOR")));
      // A track without a custom colour falls through to the channel context instead of reporting
      // black.
      if (color & kReaperCustomColorFlag) {
        int r = 0, g = 0, b = 0;
        // The flag is masked off first. The byte order of a native colour depends on the platform,
        // so REAPER splits it into red, green and blue.
        mColorFromNative(static_cast<int>(color & 0xFFFFFF), &r, &g, &b);
        return RgbColor{std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
      }
    }
  }
  const uint32_t channelColor = mChannelContext.GetChannelColor();
  // A colour with zero alpha counts as not set. 0xFF3366CC gives red 51, green 102, blue 204.
  if (channelColor != 0 && (channelColor >> 24) != 0)
    return RgbColor{static_cast<int>((channelColor >> 16) & 0xFF), static_cast<int>((channelColor >> 8) & 0xFF),
                    static_cast<int>(channelColor & 0xFF)};
  return std::nullopt;
}

std::string HostTrackInfo::GetTrackTitle() const {
  if (!mAttached) return {};
  if (mReaperHost && mGetSetMediaTrackInfoString && mGetMediaTrackInfoValue) {
    if (void* track = mReaperHost->getReaperParent(Steinberg::kReaperParentTrack)) {
      char name[kTrackNameBufferBytes] = {};
      if (mGetSetMediaTrackInfoString(track, "P_NAME", name, false)) {
        // The call is not told the buffer's size, so the last byte is set to zero to make sure the
        // string ends inside the buffer before it is read.
        name[kTrackNameBufferBytes - 1] = '\0';
        // Cut as UTF-8, so that a long name does not end in the middle of a character.
        const std::string_view cut = iplug::CutUtf8(name, kTrackNameBytes - 1);
        const int32_t number = TruncateToInt32(mGetMediaTrackInfoValue(track, "IP_TRACKNUMBER"));
        return NumberedTitle(number, std::string(cut));
      }
    }
  }
  // The index alone gives no title: without a channel name the result is empty, unlike an unnamed
  // REAPER track, which still gives "#3".
  if (!mChannelContext.GetChannelName().empty())
    return NumberedTitle(mChannelContext.GetChannelIndex(), mChannelContext.GetChannelName());
  return {};
}
