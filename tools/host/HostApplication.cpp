// The context a host hands to IPluginBase::initialize.
#include "HostApplication.h"

#include "AttributeList.h"
#include "Unicode.h"

namespace vst3host {
namespace {

// Supplies the host's name and creates the two kinds of object a plug-in may request, messages and
// attribute lists. createInstance picks the class by comparing the class ID with interface IDs,
// and HandOver turns the new object into a reference the caller owns.
class Message : public RefCounted<Steinberg::Vst::IMessage> {
public:
  Steinberg::FIDString PLUGIN_API getMessageID() override { return mId.c_str(); }
  void PLUGIN_API setMessageID(Steinberg::FIDString id) override { mId = id ? id : ""; }
  // Lent without an added reference; the list lives as long as its message.
  Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return mAttributes.Get(); }

private:
  std::string mId;
  ComPtr<AttributeList> mAttributes = MakeHostObject<AttributeList>();
};

// Hands the caller the requested interface of a new object; the creation reference goes with `object`.
template <class T>
Steinberg::tresult HandOver(ComPtr<T> object, const Steinberg::TUID iid, void** obj) {
  // A successful query adds the caller's reference before `object` drops the creation one, leaving
  // exactly one. After a failed query that drop destroys the object.
  return object->queryInterface(iid, obj);
}

} // namespace

Steinberg::tresult HostApplication::getName(Steinberg::Vst::String128 name) {
  iplug::CopyUtf8ToUtf16(mName, name, 128);
  return Steinberg::kResultOk;
}

Steinberg::tresult HostApplication::createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) {
  if (!obj) return Steinberg::kInvalidArgument;
  *obj = nullptr;
  if (Steinberg::Vst::IAttributeList::kIid.Matches(cid)) return HandOver(MakeHostObject<AttributeList>(), iid, obj);
  if (Steinberg::Vst::IMessage::kIid.Matches(cid)) return HandOver(MakeHostObject<Message>(), iid, obj);
  return Steinberg::kNoInterface;
}

} // namespace vst3host
