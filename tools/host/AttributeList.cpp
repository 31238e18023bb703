// The host's attribute list.
#include "AttributeList.h"

#include <algorithm>

namespace vst3host {

using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// Stores attributes by id in mValues, one value per id, whose type is that of the last setter
// used; setting an id again replaces both value and type. A getter succeeds only for the type that
// was stored, without conversion, and otherwise returns kResultFalse and leaves its output alone.
// Setters copy what they are given; getString copies out into the caller's buffer, while getBinary
// lends a pointer into the list.
AttributeList::tresult AttributeList::setInt(AttrID id, int64 value) {
  if (!id) return kInvalidArgument;
  mValues[id] = value;
  return kResultOk;
}

AttributeList::tresult AttributeList::getInt(AttrID id, int64& value) {
  // A null id becomes end() without a lookup, so it ends the same way as an unknown one.
  const auto found = id ? mValues.find(id) : mValues.end();
  if (found == mValues.end() || !std::holds_alternative<int64>(found->second)) return kResultFalse;
  value = std::get<int64>(found->second);
  return kResultOk;
}

AttributeList::tresult AttributeList::setFloat(AttrID id, double value) {
  if (!id) return kInvalidArgument;
  mValues[id] = value;
  return kResultOk;
}

AttributeList::tresult AttributeList::getFloat(AttrID id, double& value) {
  const auto found = id ? mValues.find(id) : mValues.end();
  // An integer stored under this id is not converted: asking for it as a float gives kResultFalse.
  if (found == mValues.end() || !std::holds_alternative<double>(found->second)) return kResultFalse;
  value = std::get<double>(found->second);
  return kResultOk;
}

AttributeList::tresult AttributeList::setString(AttrID id, const TChar* string) {
  if (!id || !string) return kInvalidArgument;
  // Copies up to the terminating zero, so the caller's buffer is not needed afterwards.
  mValues[id] = std::u16string(string);
  return kResultOk;
}

AttributeList::tresult AttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  const auto found = id ? mValues.find(id) : mValues.end();
  if (found == mValues.end() || !std::holds_alternative<std::u16string>(found->second)) return kResultFalse;
  // The size is in bytes and not in characters; with two-byte characters, 9 bytes hold 4 and the
  // odd byte is unused.
  const std::size_t capacity = sizeInBytes / sizeof(TChar);
  if (!string || capacity == 0) return kInvalidArgument;
  const std::u16string& text = std::get<std::u16string>(found->second);
  // One place is kept for the terminator: with room for 4, "Hello" is cut to "Hel" plus the zero,
  // and the result is still kResultOk.
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), count, string);
  string[count] = 0;
  return kResultOk;
}

AttributeList::tresult AttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  // Null data is accepted with a size of 0 and stored as an empty block.
  if (!id || (!data && sizeInBytes > 0)) return kInvalidArgument;
  const char* bytes = static_cast<const char*>(data);
  mValues[id] = std::vector<char>(bytes, bytes + sizeInBytes);
  return kResultOk;
}

AttributeList::tresult AttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  const auto found = id ? mValues.find(id) : mValues.end();
  if (found == mValues.end() || !std::holds_alternative<std::vector<char>>(found->second)) return kResultFalse;
  const auto& bytes = std::get<std::vector<char>>(found->second);
  // The pointer belongs to the list and holds until this id is set again or the list is destroyed;
  // for an empty block it may be null.
  data = bytes.data();
  sizeInBytes = static_cast<uint32>(bytes.size());
  return kResultOk;
}

} // namespace vst3host
