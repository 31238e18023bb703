// The current preset: its name and kind, and whether the parameters have moved away from it.
#include "CurrentPreset.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRelativeTolerance = 1e-6;

// At 1000 a value must move by more than 0.001 to count, at 0.2 by more than 0.000001.
bool Differs(double now, double reference) {
  // A NaN on either side compares false and so never counts as a change.
  return std::fabs(now - reference) > std::max(std::fabs(now), 1.0) * kRelativeTolerance;
}

} // namespace

CurrentPreset::Info CurrentPreset::Get() const {
  const std::lock_guard lock(mMutex);
  // Until the next tick a restored mark sits in mModifiedInState, so both flags must be asked.
  return {mName, mIsFactory, mModified || mModifiedInState};
}

std::string CurrentPreset::Name() const {
  const std::lock_guard lock(mMutex);
  return mName;
}

bool CurrentPreset::IsFactory() const {
  const std::lock_guard lock(mMutex);
  return mIsFactory;
}

bool CurrentPreset::IsModified() const {
  const std::lock_guard lock(mMutex);
  return mModified || mModifiedInState;
}

void CurrentPreset::Applied(std::string name, bool isFactory) {
  const std::lock_guard lock(mMutex);
  mName = std::move(name);
  mIsFactory = isFactory;
  NewReference(false);
}

void CurrentPreset::Restored(std::string name, bool isFactory, bool modified) {
  const std::lock_guard lock(mMutex);
  mName = std::move(name);
  mIsFactory = isFactory;
  NewReference(modified);
}

CurrentPreset::SaveUndo CurrentPreset::SaveStarted(std::string name) {
  const std::lock_guard lock(mMutex);
  // Captured before the fields are overwritten; the moved-from mName gets its new value right
  // after.
  SaveUndo undo{std::move(mName), mIsFactory, mModified || mModifiedInState};
  mName = std::move(name);
  mIsFactory = false;
  NewReference(false);
  return undo;
}

void CurrentPreset::SaveFailed(SaveUndo undo) {
  const std::lock_guard lock(mMutex);
  mName = std::move(undo.name);
  mIsFactory = undo.isFactory;
  // The next tick takes the values of that moment as reference; an earlier mark survives through
  // undo.modified.
  NewReference(undo.modified);
}

bool CurrentPreset::CheckModified(std::span<const double> now) {
  const std::lock_guard lock(mMutex);
  // Returns false even when a restored mark is taken over, because Get and IsModified already
  // reported it.
  if (mChanged) {
    mChanged = false;
    mReference.assign(now.begin(), now.end());
    mModified = mModifiedInState;
    mModifiedInState = false;
    return false;
  }
  // Once set, the mark stays even if the values return to the reference; only NewReference clears
  // it.
  if (mModified || mName.empty() || mReference.empty() || mReference.size() != now.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (Differs(now[i], mReference[i])) {
      mModified = true;
      return true;
    }
  }
  return false;
}

// The caller must hold mMutex; locking it again here would be undefined, as it is not recursive.
void CurrentPreset::NewReference(bool modifiedInState) {
  mModifiedInState = modifiedInState;
  mReference.clear();
  mModified = false;
  mChanged = true;
}
