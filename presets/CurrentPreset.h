// The current preset: its name and kind, and whether the parameters have moved away from it.
//
// The host may save and restore state on its own thread while the UI thread applies, saves or
// checks, so every member sits under one mutex. The modified check compares the parameters with
// reference values taken on the first idle tick after an apply, save or restore.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

class CurrentPreset {
public:
  struct Info {
    std::string name; // empty: no current preset
    bool isFactory = false;
    bool modified = false; // the mark shown and stored: moved away, or restored as modified
  };

  // What a save replaced, so that a failed save can put it back.
  struct SaveUndo {
    std::string name;
    bool isFactory = false;
    bool modified = false;
  };

  Info Get() const;
  std::string Name() const;
  bool IsFactory() const;
  bool IsModified() const;

  // A preset was applied: it shows without the mark.
  void Applied(std::string name, bool isFactory);
  // A state was restored: it brings its own mark, kept until the next apply or save.
  void Restored(std::string name, bool isFactory, bool modified);
  // A save began: the saved name becomes the current user preset without the mark.
  SaveUndo SaveStarted(std::string name);
  // The save failed: the previous preset and its mark come back.
  void SaveFailed(SaveUndo undo);

  // The idle tick. `now` holds the parameters that count (all but "Output"). The first tick after
  // a change takes them as reference; later ticks mark the preset modified once a value differs
  // by more than max(|now|, 1) x 1e-6. True when this tick set the mark.
  bool CheckModified(std::span<const double> now);

private:
  void NewReference(bool modifiedInState);

  mutable std::mutex mMutex;
  std::string mName;
  bool mIsFactory = false;
  std::vector<double> mReference; // empty: take one on the next tick
  bool mModified = false;
  bool mModifiedInState = false; // a mark waiting for the next tick to take it over
  bool mChanged = false;         // the next tick takes a new reference
};
