// Identifier bytes and result codes of our VST3 declarations, checked against the published values.
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/ChannelContext.h"
#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/EditController.h"
#include "vst3/interfaces/Factory.h"
#include "vst3/interfaces/Host.h"
#include "vst3/interfaces/PlugView.h"
#include "vst3/interfaces/ProcessContextRequirements.h"
#include "vst3/interfaces/ReaperHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace Steinberg;

namespace {

// Checks that interface identifiers hold the expected 16 bytes, that Matches compares them in
// full, and that the result codes have their Linux numbers. BytesOf converts the stored bytes to
// unsigned ones, so the comparisons do not depend on whether char is signed. No module is loaded
// and no object is created.
std::array<std::uint8_t, 16> BytesOf(const InterfaceId& id) {
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(id.mBytes[i]);
  return bytes;
}

} // namespace

TEST(InterfaceId, LinuxWritesTheFourWordsMostSignificantByteFirst) {
  using Bytes = std::array<std::uint8_t, 16>;
  EXPECT_EQ(BytesOf(Vst::IComponent::kIid),
            (Bytes{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02}));
  EXPECT_EQ(BytesOf(FUnknown::kIid),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}));
}

TEST(InterfaceId, MatchesComparesAllSixteenBytes) {
  InterfaceId copy = Vst::IComponent::kIid;
  EXPECT_TRUE(Vst::IComponent::kIid.Matches(copy.Data()));
  // Flipping one bit of the last byte leaves the first fifteen equal, so a comparison that stopped
  // early would still match.
  copy.mBytes[15] ^= 1;
  EXPECT_FALSE(Vst::IComponent::kIid.Matches(copy.Data()));
  EXPECT_FALSE(Vst::IComponent::kIid.Matches(nullptr));
}

TEST(InterfaceId, DerivedInterfacesCarryTheirOwnIdentifier) {
  // An interface without a kIid of its own would inherit its base's by name lookup, and would
  // match here.
  EXPECT_FALSE(IPluginFactory3::kIid.Matches(IPluginFactory::kIid.Data()));
  EXPECT_FALSE(Vst::IEditController::kIid.Matches(IPluginBase::kIid.Data()));
}

TEST(ResultCodes, LinuxValues) {
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultTrue, 0);
  EXPECT_EQ(kResultFalse, 1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kNotImplemented, 3);
  EXPECT_EQ(kOutOfMemory, 6);
}
