// The one-class factory.
#include "PluginFactory.h"

#include "UiLock.h"
#include "Unicode.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace iplug::vst3 {

using namespace Steinberg;

namespace {

// Copies into a zero-filled fixed-size field, always leaving a terminator.
template <size_t N>
void CopyText(char8 (&field)[N], const char* text) {
  // The zero fill supplies the terminator: strncpy writes at most N - 1 characters, so the last
  // one stays zero even when the text is cut. A null text leaves the field empty.
  std::memset(field, 0, N);
  if (text) std::strncpy(field, text, N - 1);
}

template <size_t N>
void CopyText(char16 (&field)[N], const char* text) {
  // N counts 16-bit units but memset wants bytes, hence sizeof: a field of 64 units needs 128
  // bytes cleared.
  std::memset(field, 0, sizeof(field));
  CopyUtf8ToUtf16(text ? text : "", field, N);
}

// A template because the class records are separate types that share field names. Each field's
// character type selects the 8-bit or 16-bit CopyText.
template <typename ClassInfo>
void FillBasicClassInfo(const ClassDescription& entry, ClassInfo& info) {
  // The identifier is 16 raw bytes that may include zeros, so it is copied whole and not as text.
  std::memcpy(info.cid, entry.classId.Data(), sizeof(TUID));
  info.cardinality = entry.cardinality;
  CopyText(info.category, entry.category);
  CopyText(info.name, entry.name);
}

// The extended record comes with 8-bit (PClassInfo2) and 16-bit (PClassInfoW) texts, same fields.
template <typename ClassInfo>
void FillExtendedClassInfo(const ClassDescription& entry, ClassInfo& info) {
  FillBasicClassInfo(entry, info);
  info.classFlags = entry.classFlags;
  CopyText(info.subCategories, entry.subCategories);
  CopyText(info.vendor, entry.vendor);
  CopyText(info.version, entry.version);
  CopyText(info.sdkVersion, entry.sdkVersion);
}

} // namespace

// Both descriptions are copied, but their text members are plain pointers, so the strings must
// outlive the factory.
PluginFactory::PluginFactory(const FactoryDescription& factory, const ClassDescription& classInfo)
    : mFactory(factory), mClass(classInfo) {}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // The four interfaces form one inheritance chain, so a single IPluginFactory3 pointer answers
  // for each of them.
  if (FUnknown::kIid.Matches(iid) || IPluginFactory::kIid.Matches(iid) || IPluginFactory2::kIid.Matches(iid) ||
      IPluginFactory3::kIid.Matches(iid)) {
    *obj = static_cast<IPluginFactory3*>(this);
    // The caller receives its own reference and is expected to release it.
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef() { return ++mRefCount; }

// A compare-exchange loop instead of a plain decrement, which would wrap from 0 to the largest
// uint32. A failed exchange reloads count, so the zero test is repeated on the fresh value. From 1
// it stores and returns 0; from 0 it changes nothing and returns 0.
uint32 PLUGIN_API PluginFactory::release() {
  uint32 count = mRefCount.load();
  // Never below zero, whatever an unbalanced host does.
  while (count > 0 && !mRefCount.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0 ? count - 1 : 0;
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  CopyText(info->vendor, mFactory.vendor);
  CopyText(info->url, mFactory.url);
  CopyText(info->email, mFactory.email);
  info->flags = mFactory.flags;
  return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() { return 1; }

// The only valid index is 0, in step with countClasses.
tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (index != 0 || !info) return kInvalidArgument;
  FillBasicClassInfo(mClass, *info);
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (index != 0 || !info) return kInvalidArgument;
  FillExtendedClassInfo(mClass, *info);
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (index != 0 || !info) return kInvalidArgument;
  FillExtendedClassInfo(mClass, *info);
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // Unknown classes and missing identifiers are turned away before the lock is taken or anything
  // is built.
  if (!cid || !iid || !mClass.classId.Matches(cid)) return kNoInterface;
  try {
    std::lock_guard lock(UiLock());
    FUnknown* instance = mClass.create(nullptr);
    if (!instance) return kNoInterface;
    const tresult result = instance->queryInterface(iid, obj);
    // On success the query has added the caller's reference, so dropping the creation reference
    // leaves the caller as sole owner. On failure this gives up the object's only reference.
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    // Whatever code the failed query gave, the host sees kNoInterface.
    return result == kResultOk ? kResultOk : kNoInterface;
  } catch (...) {
    *obj = nullptr;
    // Exceptions must not cross the binary interface into the host, so a throwing constructor is
    // reported as a missing interface, with a null result.
    return kNoInterface;
  }
}

// Nothing here needs the host's module-wide context; answering "ok" keeps hosts content.
tresult PLUGIN_API PluginFactory::setHostContext(FUnknown*) { return kResultOk; }

} // namespace iplug::vst3
