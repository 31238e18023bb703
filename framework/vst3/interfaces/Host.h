// VST3 binary interface: what the host implements (application, streams, attributes, messages,
// component handler, parameter changes) plus the connection point both sides may offer.
#pragma once

#include "Base.h"

namespace Steinberg {

// Declares the interfaces through which a plug-in reaches its host, and the connection point for
// messages between components. State travels through a stream with one shared position, and named
// values travel through attribute lists, which messages and stream attributes also hand out. Edits
// made in the plug-in go to the component handler, while automation comes as one queue per
// parameter inside a parameter changes list. Every interface derives from FUnknown and has its own
// kIid, so a caller asks for an optional one and must cope with a refusal. The order of the
// virtual methods is part of the contract.
enum IStreamSeekMode : int32 {
  kIBSeekSet = 0,
  kIBSeekCur = 1,
  kIBSeekEnd = 2,
};

// Reads may return fewer bytes than asked; read and write share one position.
class IBStream : public FUnknown {
public:
  // A caller that needs an exact count adds up numBytesRead over repeated reads and stops at an
  // error or at zero bytes. Without the sum a short read passes for a full one, and without the
  // stop the loop may never end.
  virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  // The mode chooses whether pos counts from the start, the current position or the end. Seeking
  // to 0 with kIBSeekEnd gives the stream's length in result, but it also moves the position, so
  // note the old one with tell first.
  virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult PLUGIN_API tell(int64* pos) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// Does not derive from IBStream, so a stream that has it must be asked for it by kIid.
class ISizeableStream : public FUnknown {
public:
  virtual tresult PLUGIN_API getStreamSize(int64& size) = 0;
  virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

namespace Vst {

class IAttributeList : public FUnknown {
public:
  using AttrID = const char*;

  virtual tresult PLUGIN_API setInt(AttrID id, int64 value) = 0;
  virtual tresult PLUGIN_API getInt(AttrID id, int64& value) = 0;
  virtual tresult PLUGIN_API setFloat(AttrID id, double value) = 0;
  virtual tresult PLUGIN_API getFloat(AttrID id, double& value) = 0;
  virtual tresult PLUGIN_API setString(AttrID id, const TChar* string) = 0;
  // sizeInBytes counts bytes, not characters (some hosts get this wrong: over-allocate).
  virtual tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  // Points data at bytes held by the list, where getString fills the caller's buffer. Copy them
  // before the list is changed or released.
  virtual tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IStreamAttributes : public FUnknown {
public:
  virtual tresult PLUGIN_API getFileName(String128 name) = 0;
  virtual IAttributeList* PLUGIN_API getAttributes() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4);
};

// The ID says what kind of message this is, and the payload goes into the attribute list.
class IMessage : public FUnknown {
public:
  virtual FIDString PLUGIN_API getMessageID() = 0;
  virtual void PLUGIN_API setMessageID(FIDString id) = 0;
  virtual IAttributeList* PLUGIN_API getAttributes() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

// A single-component effect does not expose this; it is declared so hosts and tests can ask for it.
class IConnectionPoint : public FUnknown {
public:
  virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;
  virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0;
  virtual tresult PLUGIN_API notify(IMessage* message) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// The context handed to IPluginBase::initialize.
class IHostApplication : public FUnknown {
public:
  virtual tresult PLUGIN_API getName(String128 name) = 0;
  // Both identifiers are raw 16-byte arrays, and an object returned through obj carries a
  // reference that the caller must release.
  virtual tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

class IPlugInterfaceSupport : public FUnknown {
public:
  virtual tresult PLUGIN_API isPlugInterfaceSupported(const TUID iid) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
};

// The values are single bits, so one restartComponent call can report several changes: new buses
// and a new latency together are 2 | 8 = 10.
enum RestartFlags : int32 {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
  kNoteExpressionChanged = 1 << 6,
  kIoTitlesChanged = 1 << 7,
  kPrefetchableSupportChanged = 1 << 8,
  kRoutingInfoChanged = 1 << 9,
  kKeyswitchChanged = 1 << 10,
  kParamIDMappingChanged = 1 << 11,
};

// Called by the plug-in on the UI thread only.
class IComponentHandler : public FUnknown {
public:
  // Opens a gesture on one parameter; performEdit may follow many times, and endEdit with the same
  // id must close it. The host relies on the pair to know when the user holds a control, for
  // example while it records automation.
  virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
  virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
  virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown {
public:
  virtual tresult PLUGIN_API setDirty(TBool state) = 0;
  virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0;
  // Gathers edits of several parameters into one group until finishGroupEdit, so the two calls
  // must balance.
  virtual tresult PLUGIN_API startGroupEdit() = 0;
  virtual tresult PLUGIN_API finishGroupEdit() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

// The automation points of one parameter within one block; the point at offset 0 may be missing.
class IParamValueQueue : public FUnknown {
public:
  virtual ParamID PLUGIN_API getParameterId() = 0;
  virtual int32 PLUGIN_API getPointCount() = 0;
  virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  // The index is an output: it receives the place of the new point in the queue.
  virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

class IParameterChanges : public FUnknown {
public:
  virtual int32 PLUGIN_API getParameterCount() = 0;
  virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
  // The id goes in and the queue's place in the list comes back in index. The returned queue
  // belongs to the list, so the caller does not release it.
  virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

// A forward declaration is enough, because the methods below take Event by reference only.
struct Event; // only needed with an event bus, which this effect does not have

class IEventList : public FUnknown {
public:
  virtual int32 PLUGIN_API getEventCount() = 0;
  virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
  virtual tresult PLUGIN_API addEvent(Event& e) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

} // namespace Vst
} // namespace Steinberg
