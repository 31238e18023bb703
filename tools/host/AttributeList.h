// The host's attribute list: typed values under text keys, as hosts hand them to plug-ins.
#pragma once

#include "RefCounted.h"
#include "vst3/interfaces/Host.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vst3host {

// Stores what a host attaches to messages as a map from text key to one tagged value, with a set
// and a get call per type. One map serves all four types, so a key names one value of one type at
// a time.
class AttributeList : public RefCounted<Steinberg::Vst::IAttributeList> {
public:
  using tresult = Steinberg::tresult;
  using int64 = Steinberg::int64;
  using uint32 = Steinberg::uint32;
  using TChar = Steinberg::Vst::TChar;

  tresult PLUGIN_API setInt(AttrID id, int64 value) override;
  tresult PLUGIN_API getInt(AttrID id, int64& value) override;
  tresult PLUGIN_API setFloat(AttrID id, double value) override;
  tresult PLUGIN_API getFloat(AttrID id, double& value) override;
  tresult PLUGIN_API setString(AttrID id, const TChar* string) override;
  // The size is in bytes, not characters: a buffer of 128 UTF-16 units is passed as 256.
  tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
  tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
  tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
  using Value = std::variant<int64, double, std::u16string, std::vector<char>>;
  std::map<std::string, Value> mValues;
};

} // namespace vst3host
