// Track name, number and colour from REAPER's functions or the VST3 channel context, and the accent.
#include "DelayFixture.h"
#include "HostTrackInfo.h"

#include "host/AttributeList.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// What the fake REAPER reports; its functions are plain C functions, so they read this global.
struct FakeReaper {
  // When false, every function lookup returns null although the extension interface itself is
  // still there.
  bool offerFunctions = true;
  bool hasTrack = true;
  bool nameLookupSucceeds = true;
  std::string name = "Vox";
  double number = 3;
  double customColor = 0; // as REAPER returns it: native colour | 0x1000000
} gReaper;

// Only its address matters: it serves as the opaque track handle, and the fake functions refuse
// any other pointer.
int gTrack;

// Answers only a read of the name. It is given no buffer size and copies the whole name, so the
// caller's buffer must have room for the longest one used here, 600 bytes.
bool GetSetMediaTrackInfoString(void* track, const char* parm, char* buffer, bool set) {
  if (track != &gTrack || std::strcmp(parm, "P_NAME") != 0 || set || !gReaper.nameLookupSucceeds) return false;
  std::memcpy(buffer, gReaper.name.data(), gReaper.name.size()); // no terminator: the caller's buffer is zeroed
  return true;
}

double GetMediaTrackInfoValue(void* track, const char* parm) {
  if (track != &gTrack) return 0;
  if (std::strcmp(parm, "IP_TRACKNUMBER") == 0) return gReaper.number;
  if (std::strcmp(parm, "I_CUSTOMCOLOR") == 0) return gReaper.customColor;
  return 0;
}

// Native colours here are 0x00BBGGRR.
void ColorFromNative(int col, int* r, int* g, int* b) {
  *r = col & 0xFF;
  *g = (col >> 8) & 0xFF;
  *b = (col >> 16) & 0xFF;
}

// A host context that is also REAPER's extension interface.
class ReaperContext : public IHostApplication, public IReaperHostApplication {
public:
  // Both bases lead to FUnknown, so a query for it must always pick the same one to give the
  // object a single identity. The casts also matter because the two interfaces sit at different
  // addresses within the object.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknown::kIid.Matches(iid) || IHostApplication::kIid.Matches(iid))
      *obj = static_cast<IHostApplication*>(this);
    else if (IReaperHostApplication::kIid.Matches(iid))
      *obj = static_cast<IReaperHostApplication*>(this);
    else
      return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  // The count is only recorded and never deletes anything, since the object is a member of the
  // fixture.
  uint32 PLUGIN_API addRef() override { return ++references; }
  uint32 PLUGIN_API release() override { return --references; }
  tresult PLUGIN_API getName(String128 name) override {
    name[0] = 0;
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
  // The functions travel as untyped pointers, so their signatures must match what the plug-in
  // casts them back to.
  void* PLUGIN_API getReaperApi(const char* name) override {
    if (!gReaper.offerFunctions) return nullptr;
    if (std::strcmp(name, "GetSetMediaTrackInfo_String") == 0)
      return reinterpret_cast<void*>(&GetSetMediaTrackInfoString);
    if (std::strcmp(name, "GetMediaTrackInfo_Value") == 0) return reinterpret_cast<void*>(&GetMediaTrackInfoValue);
    if (std::strcmp(name, "ColorFromNative") == 0) return reinterpret_cast<void*>(&ColorFromNative);
    return nullptr;
  }
  void* PLUGIN_API getReaperParent(uint32 w) override {
    return w == kReaperParentTrack && gReaper.hasTrack ? &gTrack : nullptr;
  }
  void* PLUGIN_API reaperExtended(uint32, void*, void*, void*) override { return nullptr; }

  // Starts at one for the fixture's own hold, so a count of 1 in a test means that the plug-in
  // holds nothing.
  std::atomic<uint32> references{1};
};

class HostInfoTest : public DelayTest {
protected:
  // The fake is global, so it is reset for each test; otherwise one test's name or missing track
  // would leak into the next.
  HostInfoTest() { gReaper = FakeReaper{}; }

  // Sends the context to the plug-in's component, as a host would, and not to trackInfo, which
  // gets at it through the delay it was built with. A null name leaves the attribute out
  // altogether.
  void ReportChannel(const char16_t* name, int64 index, int64 color) {
    auto list = vst3host::MakeHostObject<vst3host::AttributeList>();
    if (name) list->setString(ChannelContext::kChannelNameKey, name);
    list->setInt(ChannelContext::kChannelIndexKey, index);
    list->setInt(ChannelContext::kChannelColorKey, color);
    vst3host::QueryInterface<ChannelContext::IInfoListener>(component.Get())->setChannelContextInfos(list.Get());
  }

  // Declared before trackInfo so that it is destroyed after it and outlives any reference
  // trackInfo still holds.
  ReaperContext reaper;
  // The plug-in's channel context seen directly; attached to a host context by each test.
  HostTrackInfo trackInfo{*delay};
};

} // namespace

TEST_F(HostInfoTest, WithoutTrackInformationTheTitleIsEmptyAndTheAccentIsTheDefaultGreen) {
  StartProcessing();
  trackInfo.Attach(host.Get());
  EXPECT_EQ(trackInfo.GetTrackTitle(), "");
  EXPECT_FALSE(trackInfo.GetTrackColor());
  EXPECT_EQ(delay->GetAccentIndex(), 5);
  EXPECT_EQ(delay->GetAccentColor(255), (ArgbColor{255, 21, 232, 121}));
}

TEST_F(HostInfoTest, ChannelContextGivesTitleAndColourOutsideReaper) {
  StartProcessing();
  trackInfo.Attach(host.Get());
  // The colour is 0xAARRGGBB: 0x33, 0x66 and 0xCC are 51, 102 and 204. Its alpha only decides
  // whether there is a colour; the accent's alpha is the argument of GetAccentColor.
  ReportChannel(u"Bass", 2, 0xFF3366CC);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#2: Bass");
  EXPECT_EQ(trackInfo.GetTrackColor(), (RgbColor{0x33, 0x66, 0xCC}));
  EXPECT_EQ(delay->GetAccentColor(128), (ArgbColor{128, 51, 102, 204}));
  ReportChannel(nullptr, 2, 0x003366CC); // transparent: no colour
  EXPECT_FALSE(trackInfo.GetTrackColor());
}

TEST_F(HostInfoTest, ReaperGivesTrackNumberNameAndCustomColour) {
  trackInfo.Attach(static_cast<IHostApplication*>(&reaper));
  // Differs from the fake track in every value, so each result below shows which source it came
  // from.
  ReportChannel(u"Other", 9, 0xFF102030);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#3: Vox");
  gReaper.name = "";
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#3");
  gReaper.name = std::string(600, 'n'); // longer than the 511 bytes taken
  EXPECT_EQ(trackInfo.GetTrackTitle(), std::string("#3: ").append(511, 'n'));
  const std::string e = "\xC3\xA9";
  // The name is 512 bytes, and a cut at 511 would leave a lone 0xC3, which is invalid UTF-8, so
  // the half character is dropped too. In the next case the character ends exactly at byte 511 and
  // stays; only the "x" is lost.
  gReaper.name = std::string(510, 'n') + e; // the 511th byte is the first half of the last character
  EXPECT_EQ(trackInfo.GetTrackTitle(), std::string("#3: ").append(510, 'n'));
  gReaper.name = std::string(509, 'n') + e + "x";
  EXPECT_EQ(trackInfo.GetTrackTitle(), std::string("#3: ").append(509, 'n') + e);
  // Converting NaN to an integer is undefined in C++, so the number has to be caught first; it
  // reads as 0.
  gReaper.number = std::numeric_limits<double>::quiet_NaN();
  gReaper.name = "Vox";
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#0: Vox");

  gReaper.customColor = 0x1000000 | 0x6400FF; // native BBGGRR: r 255, g 0, b 100
  EXPECT_EQ(trackInfo.GetTrackColor(), (RgbColor{255, 0, 100}));
  // The fallback is made per item: the colour now comes from the channel while the track still
  // exists. Without a track, below, the title falls back as well.
  gReaper.customColor = 0x6400FF; // stored but not in use: the channel colour serves
  EXPECT_EQ(trackInfo.GetTrackColor(), (RgbColor{0x10, 0x20, 0x30}));
  gReaper.hasTrack = false;
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#9: Other");
}

TEST_F(HostInfoTest, MissingReaperFunctionsFallBackToTheChannelContext) {
  gReaper.offerFunctions = false;
  trackInfo.Attach(static_cast<IHostApplication*>(&reaper));
  ReportChannel(u"Keys", 4, 0xFF000064);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#4: Keys");
  EXPECT_EQ(trackInfo.GetTrackColor(), (RgbColor{0, 0, 100}));
}

TEST_F(HostInfoTest, TheAccentFollowsTheReaperTrackFromInitializeUntilTerminate) {
  gReaper.customColor = 0x1000000 | 0x6400FF; // r 255, g 0, b 100
  StartProcessing(static_cast<IHostApplication*>(&reaper));
  EXPECT_GT(reaper.references.load(), 1u);
  EXPECT_EQ(delay->GetAccentColor(255), (ArgbColor{255, 255, 0, 100}));
  // Shuts down in the reverse order of the start. The reaper member is destroyed before the base
  // fixture's members, so the plug-in must have dropped its references by the end of this test.
  processor->setProcessing(false);
  component->setActive(false);
  component->terminate();
  EXPECT_EQ(reaper.references.load(), 1u);
  EXPECT_EQ(delay->GetAccentColor(255), (ArgbColor{255, 21, 232, 121})) << "the palette's own colour";
}

TEST_F(HostInfoTest, ReleaseLetsGoOfReaper) {
  trackInfo.Attach(static_cast<IHostApplication*>(&reaper));
  trackInfo.Attach(static_cast<IHostApplication*>(&reaper)); // once per object
  EXPECT_EQ(reaper.references.load(), 2u);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#3: Vox");
  // Reported while attached, so the empty title below shows that Release shuts off both sources
  // and does not just fall back to this one.
  ReportChannel(u"Bass", 2, 0xFF3366CC);
  trackInfo.Release();
  EXPECT_EQ(reaper.references.load(), 1u);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "") << "nor the channel context: the host is gone";
  EXPECT_FALSE(trackInfo.GetTrackColor());
}

TEST_F(HostInfoTest, BeforeAttachNothingIsKnown) {
  // The delay keeps this report although trackInfo is not attached yet, which is why the title
  // appears after Attach without a second report.
  ReportChannel(u"Bass", 2, 0xFF3366CC);
  EXPECT_EQ(trackInfo.GetTrackTitle(), "");
  EXPECT_FALSE(trackInfo.GetTrackColor());
  trackInfo.Attach(nullptr); // initialize without a context: the channel context still counts
  EXPECT_EQ(trackInfo.GetTrackTitle(), "#2: Bass");
}

// Row 5 follows the track: a mid-bright colour passes unchanged, a dark (0, 0, 100) is scaled up
// to (0, 0, 255) and white is dimmed to 200. Black has no hue to scale, so it gives the default
// green, as a missing colour does. Rows 1 and 3 ignore the track, and indices 7 and -1 give the
// default green, -1 even with a red track.
TEST(AccentPalette, TrackColoursAreKeptReadableAndOtherRowsAreFixed) {
  struct Case {
    int index;
    std::optional<RgbColor> track;
    ArgbColor accent;
  } cases[] = {
      {5, RgbColor{0x33, 0x66, 0xCC}, {255, 51, 102, 204}},
      {5, RgbColor{0, 0, 100}, {255, 0, 0, 255}},
      {5, RgbColor{255, 255, 255}, {255, 200, 200, 200}},
      {5, RgbColor{0, 0, 0}, {255, 21, 232, 121}},
      {5, std::nullopt, {255, 21, 232, 121}},
      {3, RgbColor{255, 0, 0}, {255, 0, 184, 255}},
      {1, std::nullopt, {255, 233, 21, 90}},
      {7, std::nullopt, {255, 21, 232, 121}},
      {-1, RgbColor{255, 0, 0}, {255, 21, 232, 121}},
  };
  for (const auto& c : cases) EXPECT_EQ(AccentColorFor(c.index, c.track, 255), c.accent) << c.index;
}
