// VST3 binary interface: primitive types, result codes, interface identifiers, FUnknown, IPluginBase.
#pragma once

#include <cstdint>
#include <cstring>

// Every interface method and GetPluginFactory use this calling convention; on x86-64 it changes nothing.
#if defined(_WIN32)
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

namespace Steinberg {

using int8 = char;
using uint8 = std::uint8_t;
using uchar = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t; // UTF-16 code unit; never wchar_t, which is 4 bytes on Linux
using FIDString = const char8*;
using TUID = char[16];
using TPtrInt = std::uintptr_t;
using UCoord = int32;

// Windows builds speak COM result codes; Linux uses a small plain enumeration.
#if defined(_WIN32)
enum : tresult {
  kNoInterface = static_cast<tresult>(0x80004002u),
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = static_cast<tresult>(0x80070057u),
  kNotImplemented = static_cast<tresult>(0x80004001u),
  kInternalError = static_cast<tresult>(0x80004005u),
  kNotInitialized = static_cast<tresult>(0x8000FFFFu),
  kOutOfMemory = static_cast<tresult>(0x8007000Eu),
};
#else
enum : tresult {
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};
#endif

// The 16 bytes of an interface or class identifier, built from the four 32-bit words it is declared
// with. Windows lays them out as a COM GUID; Linux writes the four words most significant byte first.
struct InterfaceId {
  char mBytes[16];

  const char* Data() const { return mBytes; }
  bool Matches(const char* other) const { return other && std::memcmp(mBytes, other, 16) == 0; }
};

enum class IdByteOrder { kCom, kWordsBigEndian };

#if defined(_WIN32)
constexpr IdByteOrder kNativeIdByteOrder = IdByteOrder::kCom;
#else
constexpr IdByteOrder kNativeIdByteOrder = IdByteOrder::kWordsBigEndian;
#endif

constexpr InterfaceId MakeInterfaceIdInOrder(IdByteOrder order, uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
  InterfaceId id{};
  auto put = [&id](int index, uint32 word, int shift) { id.mBytes[index] = static_cast<char>((word >> shift) & 0xFF); };
  if (order == IdByteOrder::kCom) {
    // GUID memory layout: Data1 and both halves of the second word little-endian, the rest as bytes.
    for (int i = 0; i < 4; ++i) put(i, l1, 8 * i);
    put(4, l2, 16);
    put(5, l2, 24);
    put(6, l2, 0);
    put(7, l2, 8);
  } else {
    for (int i = 0; i < 4; ++i) put(i, l1, 24 - 8 * i);
    for (int i = 0; i < 4; ++i) put(4 + i, l2, 24 - 8 * i);
  }
  for (int i = 0; i < 4; ++i) put(8 + i, l3, 24 - 8 * i);
  for (int i = 0; i < 4; ++i) put(12 + i, l4, 24 - 8 * i);
  return id;
}

constexpr InterfaceId MakeInterfaceId(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
  return MakeInterfaceIdInOrder(kNativeIdByteOrder, l1, l2, l3, l4);
}

// Interfaces are pure-virtual, single inheritance, no data and no virtual destructor: anything else
// would move the vtable slots hosts call by index. Each one carries its identifier as kIid.
class FUnknown {
public:
  virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 PLUGIN_API addRef() = 0;
  virtual uint32 PLUGIN_API release() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

class IPluginBase : public FUnknown {
public:
  virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
  virtual tresult PLUGIN_API terminate() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

namespace Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using TSamples = int64;
using TQuarterNotes = double;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using ColorSpec = uint32; // ARGB
using KnobMode = int32;

constexpr ParamID kNoParamId = 0xFFFFFFFF;
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;

} // namespace Vst
} // namespace Steinberg
