// The single-word values the audio thread shares with the UI thread, declared once and owned by value.
#pragma once

#include <atomic>
#include <cstdint>

// How the input is fed to the echo path; stored in the plug-in's state.
enum class InputMode : int32_t {
  kAuto = 0, // two inputs: the input analyser decides whether the signal is really mono
  kStereo = 1,
  kLeftOnly = 2, // the right input is ignored on the wet side; the dry signal keeps both
};

// Lock-free, or the audio thread could wait on a hidden lock.
static_assert(std::atomic<InputMode>::is_always_lock_free && std::atomic<double>::is_always_lock_free);

// The plug-in object owns one; the block processing holds a reference to it. The audio thread never
// waits for any of them: requests are taken with an exchange, results stored. Writer -> reader.
struct AudioThreadShared {
  std::atomic<bool> tapPending{false};                // OnParamChange (audio or UI) -> the block takes it
  std::atomic<int32_t> tapOffset{0};                  // frame of the pending tap in its block, -1 from the editor;
                                                      // stored before tapPending is raised
  std::atomic<double> tappedInterval{-1.0};           // block -> idle handler: seconds between taps, -1 = nothing new
  std::atomic<bool> resetRequest{false};              // idle handler while the host bypasses -> the block takes it
  std::atomic<InputMode> inputMode{InputMode::kAuto}; // settings menu, state reader -> block, idle handler
  std::atomic<bool> redetectRequest{false};           // settings menu, state reader -> the block takes it: restart
                                                      // the mono detection
  std::atomic<bool> monoDetected{false};              // block -> idle handler: the last block started as mono
  std::atomic<bool> editorOpen{false};                // editor open and close -> block: run the meters
  std::atomic<double> publishedTempo{120.0};          // block -> idle handler, repeats display: beats per minute
  std::atomic<float> meterPeak{0.0f};                 // block -> idle handler takes it: largest driven magnitude
  std::atomic<double> meterSumSquares{0.0};  // block -> idle handler takes it: sum of squared driven magnitudes
  std::atomic<int32_t> meterFrames{0};       // block -> idle handler takes it: frames summed into meterSumSquares
  std::atomic<float> duckReductionDb{0.0f};  // block -> the DUCK knob: current ducking, positive dB
  std::atomic<int32_t> audioBlockCounter{0}; // block -> the DUCK knob: counts processed blocks
};
