// VST3 binary interface: IAudioProcessor, the process records (setup, buffers, data, context) and
// speaker arrangements.
#pragma once

#include "Base.h"
#include "Host.h"

#include <cstddef>

namespace Steinberg::Vst {

constexpr Speaker kSpeakerL = 1 << 0;
constexpr Speaker kSpeakerR = 1 << 1;
// Mono has a speaker bit of its own and is not the left speaker alone, so kMono (0x80000) shares
// no bit with kStereo (binary 11).
constexpr Speaker kSpeakerM = 1 << 19;

// The channel count of an arrangement is the number of bits set.
namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
} // namespace SpeakerArr

// The fixed int32 base matches the record fields that carry these values.
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

// Three int32 fields take 12 bytes and 4 bytes of padding follow, so sampleRate starts at 16 and
// the record is 24 bytes long.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;   // may be 0 in a parameter flush
  // With 64 bits, only channels 0 to 63 can be flagged; a fully silent stereo bus reads 3.
  uint64 silenceFlags; // bit n set: channel n is all zeros
  // Both members share the same storage, and nothing in this record tells which applies. The
  // symbolicSampleSize of the enclosing ProcessData decides: kSample32 means float buffers,
  // kSample64 double.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct Chord {
  // The masks split the 16 bits into the low twelve and the high four. The cast is needed because
  // 0xF000 is 61440, beyond the int16 maximum of 32767, and would otherwise be a narrowing error.
  enum Masks : int16 { kChordMask = 0x0FFF, kReservedMask = static_cast<int16>(0xF000) };

  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate {
  enum FrameRateFlags : uint32 { kPullDownRate = 1 << 0, kDropRate = 1 << 1 };

  uint32 framesPerSecond;
  uint32 flags;
};

// Each field is meaningful only when its bit is set in state.
struct ProcessContext {
  // The bits are not contiguous, so a new flag cannot simply take the next number. Flags combine:
  // a state of 1026 is kPlaying (2) plus kTempoValid (1024).
  enum StatesAndFlags : uint32 {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  // Ends at byte 108; the 8-byte alignment of the doubles rounds the record up to 112.
  int32 samplesToNextClock;
};

// Hosts flush parameters with numSamples 0 and no buses; every pointer may be null.
struct ProcessData {
  // Five int32 fields fill 20 bytes, and 4 bytes of padding put the first pointer at 24.
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

// Hosts call these methods by position, so their order and signatures are part of the binary
// contract. Adding, removing or reordering one would send calls to the wrong method.
class IAudioProcessor : public FUnknown {
public:
  // kResultTrue if accepted; otherwise the plug-in keeps the nearest it supports and answers kResultFalse.
  virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                int32 numOuts) = 0;
  virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 PLUGIN_API getLatencySamples() = 0;
  virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
  virtual tresult PLUGIN_API process(ProcessData& data) = 0;
  virtual uint32 PLUGIN_API getTailSamples() = 0;

  // A static member takes no vtable slot and no space in the object.
  static constexpr InterfaceId kIid = MakeInterfaceId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// These checks turn a layout change, such as a reordered or resized field, into a build error
// instead of misread host memory.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);
// This size presumes 8-byte pointers: with 4-byte ones the five integers and seven pointers would
// take 48 bytes, and the build would stop here.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2);
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4);
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);

} // namespace Steinberg::Vst
