// The plug-in's saved state as bytes: writer and reader of the chunk layout.
#include "StateChunk.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Sizes further off the editor's aspect than this are not ours.
constexpr float kEditorAspectTolerance = 0.01f;

// The unsigned copy is shifted out low byte first, so the layout does not depend on the machine's
// byte order: 3 becomes 03 00 00 00.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(bits >> shift));
}

void PutDouble(std::vector<uint8_t>& out, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) out.push_back(uint8_t(bits >> shift));
}

// Reads fixed-width fields in sequence. A field that does not lie wholly inside the bytes puts
// the position at -1, and every later read fails too. Positions are 64-bit, so no length taken
// from the data can overflow them.
class ChunkCursor {
public:
  ChunkCursor(std::span<const uint8_t> bytes, int64_t position) : mBytes(bytes), mPosition(position) {}

  int64_t Position() const { return mPosition; }
  bool Failed() const { return mPosition < 0; }
  // The one way out of the failed state: the reader uses it to return to a position it saved
  // before trying an optional field.
  void MoveTo(int64_t position) { mPosition = position; }

  // Compares with the bytes left instead of adding to the position. With 10 bytes and position 8,
  // a length of 2 fits and 3 does not; a position beyond the end leaves a negative remainder, so
  // even length 0 fails.
  bool Fits(int64_t length) const {
    return mPosition >= 0 && length >= 0 && length <= int64_t(mBytes.size()) - mPosition;
  }

  void Skip(int64_t length) { mPosition = Fits(length) ? mPosition + length : -1; }

  int32_t Int32() { return int32_t(uint32_t(Unsigned(4))); }

  double Double() { return std::bit_cast<double>(Unsigned(8)); }

  // The length comes from the data, so it is checked before the string is built; an absurd length
  // fails without allocating anything.
  std::string Bytes(int64_t length) {
    if (!Fits(length)) {
      mPosition = -1;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(mBytes.data() + mPosition), size_t(length));
    mPosition += length;
    return text;
  }

private:
  uint64_t Unsigned(int length) {
    if (!Fits(length)) {
      mPosition = -1;
      return 0;
    }
    uint64_t value = 0;
    // Runs from the last byte to the first, since the lowest byte is stored first; this mirrors
    // PutInt32 and PutDouble.
    for (int i = length - 1; i >= 0; --i) value = value << 8 | mBytes[size_t(mPosition + i)];
    mPosition += length;
    return value;
  }

  std::span<const uint8_t> mBytes;
  int64_t mPosition;
};

int32_t SafeAccent(int32_t accent) { return accent >= 0 && accent < kAccentCount ? accent : 0; }

// Divides by the height, so the caller must have ruled out zero first.
bool HasEditorAspect(int32_t width, int32_t height) {
  return std::fabs(float(width) / float(height) - kEditorAspect) <= kEditorAspectTolerance;
}

} // namespace

void WriteStateChunk(const StateChunkFields& fields, std::vector<uint8_t>& out, int32_t version) {
  // Going through c_str() ends the view at the first zero byte, so the stored length and the bytes
  // inserted below always agree.
  const std::string_view name(fields.presetName.c_str());
  PutInt32(out, kStateMagic);
  PutInt32(out, version);
  PutInt32(out, fields.accentIndex);
  PutInt32(out, fields.editorWidth);
  PutInt32(out, fields.editorHeight);
  PutInt32(out, int32_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  PutInt32(out, fields.presetModified ? 1 : 0);
  PutInt32(out, int32_t(fields.values.size()));
  for (const double value : fields.values) PutDouble(out, value);
  const int32_t bypass = fields.hostBypass ? 1 : 0;
  // Fields are only ever added at the end. The bypass copy that closes version 2 is the same one
  // that stands before the factory flag in version 3, so the shorter layout stays a prefix of the
  // longer one.
  if (version >= 2) {
    PutInt32(out, bypass);
    PutInt32(out, fields.inputMode);
    PutInt32(out, bypass);
  }
  if (version >= 3) {
    PutInt32(out, fields.presetIsFactory ? 1 : 0);
    PutInt32(out, bypass);
  }
}

std::optional<StateChunkContents> ReadStateChunk(std::span<const uint8_t> bytes, int64_t start) {
  ChunkCursor in(bytes, start);
  // A start outside the bytes fails this first read and is rejected like a wrong magic.
  if (in.Int32() != kStateMagic || in.Failed()) return std::nullopt;

  StateChunkContents state;
  const int32_t version = in.Int32();
  const int32_t accent = in.Int32();
  const int32_t width = in.Int32();
  const int32_t height = in.Int32();
  const int32_t nameLength = in.Int32();
  // The header reads need no check one by one, because a failed cursor stays failed and gives
  // zeros; the test after the count catches a cut anywhere before it.
  if (nameLength < 0) return std::nullopt;
  state.presetName = in.Bytes(nameLength);
  const int32_t modified = in.Int32();
  const int32_t count = in.Int32();
  if (in.Failed() || count < 0) return std::nullopt;

  // A stored 0 reads as 1 and a stored 7 as 3, so a newer chunk is still read for the fields known
  // here.
  state.version = std::clamp(version, 1, kStateVersion);
  state.accentIndex = SafeAccent(accent);
  state.editorWidth = width;
  state.editorHeight = height;
  // Sizes that are zero or negative skip the aspect test, which also protects its division, and
  // are passed on as stored.
  if (width > 0 && height > 0 && !HasEditorAspect(width, height)) {
    state.editorWidth = kEditorWidth;
    state.editorHeight = kEditorHeight;
  }
  state.presetModified = modified != 0;

  // The count is not trusted: the first read past the end stops the loop. Values from index 19 on
  // are read but dropped, so that the position still lands behind them; with a count of 18 the
  // last entry stays empty.
  for (int32_t i = 0; i < count; ++i) {
    const double value = in.Double();
    if (in.Failed()) break;
    if (i < kStateParamCount && std::isfinite(value)) state.values[size_t(i)] = value;
  }
  // The returned position is still -1 here, which tells the caller that the values were cut short.
  if (in.Failed()) return state;

  // Each later field sits behind a host-bypass copy; a field that is cut off leaves the position
  // behind the last one that was whole.
  if (state.version >= 2) {
    // If the skip fails, the read after it fails too, so one check covers both. Going back leaves
    // the position right behind the values and the input mode empty, which also keeps the factory
    // flag from being read.
    const int64_t afterValues = in.Position();
    in.Skip(4);
    const int32_t mode = in.Int32();
    if (in.Failed()) {
      in.MoveTo(afterValues);
    } else {
      state.inputMode = std::clamp(mode, 0, kInputModeCount - 1);
    }
  }
  if (state.version >= 3 && state.inputMode) {
    // With 19 values and a name of n bytes this is 192+n. A chunk ending after the bypass copy
    // there passes the skip, fails on the flag at 196+n, and returns to 192+n, where that copy
    // sits.
    const int64_t afterMode = in.Position();
    in.Skip(4);
    const int32_t factory = in.Int32();
    if (in.Failed())
      in.MoveTo(afterMode);
    else
      state.presetIsFactory = factory != 0;
  }
  state.position = in.Position();
  return state;
}
