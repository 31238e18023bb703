// Identifier bytes, vtable slots and result codes of our VST3 declarations, checked against the published values.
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
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Steinberg;

namespace {

// Checks the binary side of the interface declarations: where methods sit in their vtables, how
// identifiers are laid out in memory and which numbers the result codes have. No interface object
// is created or called; the slots come from member-function pointers alone. SlotOf turns such a
// pointer into a slot number, which the table test compares with a number written by hand. BytesOf
// copies an identifier into an array of unsigned bytes, so that gtest can compare and print all
// sixteen at once and values such as 0xE8 do not turn negative.
std::array<std::uint8_t, 16> BytesOf(const InterfaceId& id) {
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(id.mBytes[i]);
  return bytes;
}

// The vtable slot of a virtual method, read from its member-function pointer. The Itanium C++ ABI
// (g++ on Linux) stores 1 + the slot's byte offset in the pointer's first word.
template <class Method>
std::ptrdiff_t SlotOf(Method method) {
  // Mirrors the two words of a member-function pointer under this ABI. The adjustment is copied
  // only to make the sizes agree; the slot does not depend on it.
  struct Raw {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } raw;
  // Stops the build where member-function pointers have another size, since the arithmetic below
  // would then read the wrong thing.
  static_assert(sizeof(Method) == sizeof(Raw));
  // The language has no cast from a member-function pointer to an integer, so the bytes are
  // copied.
  std::memcpy(&raw, &method, sizeof raw);
  // With 8-byte pointers, slot 4 lies at byte 32 and is stored as 33: (33 - 1) / 8 = 4. This holds
  // for virtual methods only; for others the word is a plain function address and the result means
  // nothing.
  return static_cast<std::ptrdiff_t>((raw.pointer - 1) / sizeof(void*));
}

} // namespace

// Expected slots written out from the published slot tables, independently of the declarations: a
// shifted slot would call the wrong method in every host.
TEST(InterfaceLayout, MethodsSitInThePublishedSlots) {
  using namespace Steinberg::Vst;
  struct Case {
    const char* method;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  };
  // Slots include the inherited methods: FUnknown takes 0 to 2 and IPluginBase 3 and 4, so the
  // first method IComponent adds is at 5. Adding or moving a virtual method shifts the ones
  // declared after it, so an entry late in an interface also guards those before it.
  const Case cases[] = {
      {"FUnknown::queryInterface", SlotOf(&FUnknown::queryInterface), 0},
      {"FUnknown::release", SlotOf(&FUnknown::release), 2},
      {"IPluginBase::terminate", SlotOf(&IPluginBase::terminate), 4},
      {"IPluginFactory::getFactoryInfo", SlotOf(&IPluginFactory::getFactoryInfo), 3},
      {"IPluginFactory::createInstance", SlotOf(&IPluginFactory::createInstance), 6},
      {"IPluginFactory2::getClassInfo2", SlotOf(&IPluginFactory2::getClassInfo2), 7},
      {"IPluginFactory3::getClassInfoUnicode", SlotOf(&IPluginFactory3::getClassInfoUnicode), 8},
      {"IPluginFactory3::setHostContext", SlotOf(&IPluginFactory3::setHostContext), 9},
      {"IComponent::getControllerClassId", SlotOf(&IComponent::getControllerClassId), 5},
      {"IComponent::getBusInfo", SlotOf(&IComponent::getBusInfo), 8},
      {"IComponent::setActive", SlotOf(&IComponent::setActive), 11},
      {"IComponent::setState", SlotOf(&IComponent::setState), 12},
      {"IComponent::getState", SlotOf(&IComponent::getState), 13},
      {"IAudioProcessor::setBusArrangements", SlotOf(&IAudioProcessor::setBusArrangements), 3},
      {"IAudioProcessor::setupProcessing", SlotOf(&IAudioProcessor::setupProcessing), 7},
      {"IAudioProcessor::process", SlotOf(&IAudioProcessor::process), 9},
      {"IAudioProcessor::getTailSamples", SlotOf(&IAudioProcessor::getTailSamples), 10},
      {"IProcessContextRequirements::get...", SlotOf(&IProcessContextRequirements::getProcessContextRequirements), 3},
      {"IEditController::setComponentState", SlotOf(&IEditController::setComponentState), 5},
      {"IEditController::setState", SlotOf(&IEditController::setState), 6},
      {"IEditController::getState", SlotOf(&IEditController::getState), 7},
      {"IEditController::getParamValueByString", SlotOf(&IEditController::getParamValueByString), 11},
      {"IEditController::setParamNormalized", SlotOf(&IEditController::setParamNormalized), 15},
      {"IEditController::createView", SlotOf(&IEditController::createView), 17},
      {"IEditController2::openAboutBox", SlotOf(&IEditController2::openAboutBox), 5},
      {"IBStream::read", SlotOf(&IBStream::read), 3},
      {"IBStream::tell", SlotOf(&IBStream::tell), 6},
      {"IAttributeList::getString", SlotOf(&IAttributeList::getString), 8},
      {"IAttributeList::getBinary", SlotOf(&IAttributeList::getBinary), 10},
      {"IMessage::getAttributes", SlotOf(&IMessage::getAttributes), 5},
      {"IHostApplication::createInstance", SlotOf(&IHostApplication::createInstance), 4},
      {"IComponentHandler::restartComponent", SlotOf(&IComponentHandler::restartComponent), 6},
      {"IComponentHandler2::finishGroupEdit", SlotOf(&IComponentHandler2::finishGroupEdit), 6},
      {"IParameterChanges::addParameterData", SlotOf(&IParameterChanges::addParameterData), 5},
      {"IParamValueQueue::getPoint", SlotOf(&IParamValueQueue::getPoint), 5},
      {"IParamValueQueue::addPoint", SlotOf(&IParamValueQueue::addPoint), 6},
      {"IPlugView::isPlatformTypeSupported", SlotOf(&IPlugView::isPlatformTypeSupported), 3},
      {"IPlugView::getSize", SlotOf(&IPlugView::getSize), 9},
      {"IPlugView::setFrame", SlotOf(&IPlugView::setFrame), 12},
      {"IPlugView::checkSizeConstraint", SlotOf(&IPlugView::checkSizeConstraint), 14},
      {"IPlugFrame::resizeView", SlotOf(&IPlugFrame::resizeView), 3},
      {"IPlugViewContentScaleSupport::set...", SlotOf(&IPlugViewContentScaleSupport::setContentScaleFactor), 3},
      {"Linux::IRunLoop::registerTimer", SlotOf(&Linux::IRunLoop::registerTimer), 5},
      {"Linux::IRunLoop::unregisterTimer", SlotOf(&Linux::IRunLoop::unregisterTimer), 6},
      {"Linux::IEventHandler::onFDIsSet", SlotOf(&Linux::IEventHandler::onFDIsSet), 3},
      {"ChannelContext::IInfoListener::set...", SlotOf(&ChannelContext::IInfoListener::setChannelContextInfos), 3},
      {"IReaperHostApplication::getReaperParent", SlotOf(&IReaperHostApplication::getReaperParent), 4},
      {"IReaperHostApplication::reaperExtended", SlotOf(&IReaperHostApplication::reaperExtended), 5},
  };
  // EXPECT rather than ASSERT, so one run names every method that has moved.
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.method;
}

TEST(InterfaceId, LinuxWritesTheFourWordsMostSignificantByteFirst) {
  using Bytes = std::array<std::uint8_t, 16>;
  // The first word, 0xE831FF31, is stored as E8 31 FF 31, in the order it is written, and the
  // other three likewise.
  EXPECT_EQ(BytesOf(Vst::IComponent::kIid),
            (Bytes{0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02}));
  EXPECT_EQ(BytesOf(FUnknown::kIid), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}));
}

TEST(InterfaceId, WindowsLaysTheWordsOutAsACOMGuid) {
  using Bytes = std::array<std::uint8_t, 16>;
  // In COM order the first word is reversed whole, to 31 FF 31 E8. The second is reversed within
  // its two halves, so F2D5 4301 becomes D5 F2 01 43. The last two words keep their written order.
  const auto component = MakeInterfaceIdInOrder(IdByteOrder::kCom, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
  EXPECT_EQ(BytesOf(component),
            (Bytes{0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02}));
  // The plug-in's class identifier as the Windows build must report it.
  const auto plugin = MakeInterfaceIdInOrder(IdByteOrder::kCom, 0xF2AEE70D, 0x00DE4F4E, 0x506C716E, 0x5071516D);
  // The second word, 0x00DE4F4E, shows the halves again: DE 00, then 4E 4F.
  EXPECT_EQ(BytesOf(plugin),
            (Bytes{0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 0x50, 0x6C, 0x71, 0x6E, 0x50, 0x71, 0x51, 0x6D}));
  // The first two words are zero and the last two are not reordered, so FUnknown has the same
  // bytes in either order.
  EXPECT_EQ(BytesOf(MakeInterfaceIdInOrder(IdByteOrder::kCom, 0, 0, 0xC0000000, 0x46)), BytesOf(FUnknown::kIid));
}

TEST(InterfaceId, MatchesComparesAllSixteenBytes) {
  // A copy has its own address, so a match proves that contents are compared and not pointers.
  InterfaceId copy = Vst::IComponent::kIid;
  EXPECT_TRUE(Vst::IComponent::kIid.Matches(copy.Data()));
  // Flips the lowest bit of the last byte, 0x02 to 0x03. A comparison that stopped one byte short
  // would miss it.
  copy.mBytes[15] ^= 1;
  EXPECT_FALSE(Vst::IComponent::kIid.Matches(copy.Data()));
  // A null identifier counts as no match and must not be read.
  EXPECT_FALSE(Vst::IComponent::kIid.Matches(nullptr));
}

// A derived interface that forgot to declare kIid would still compile, because the name is then
// found in its base. queryInterface would take one interface for the other.
TEST(InterfaceId, DerivedInterfacesCarryTheirOwnIdentifier) {
  EXPECT_FALSE(IPluginFactory3::kIid.Matches(IPluginFactory::kIid.Data()));
  EXPECT_FALSE(Vst::IEditController::kIid.Matches(IPluginBase::kIid.Data()));
}

// kResultOk and kResultTrue are both 0 while kResultFalse is 1, so a result has to be compared
// with a code and not tested as a boolean: success converts to false.
TEST(ResultCodes, LinuxValues) {
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultTrue, 0);
  EXPECT_EQ(kResultFalse, 1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kNotImplemented, 3);
  EXPECT_EQ(kOutOfMemory, 6);
}
