// Proves that the block processing neither allocates nor locks once it is set up, whatever the
// host and the user do between blocks.
#include "AllocationCounter.h"
#include "BlockProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <limits>
#include <random>

namespace {

// The flag is per thread, so locks that other threads of the process take while the test runs are
// passed on uncounted.
thread_local bool tCountingLocks = false;
std::atomic<int> gLocks{0};

} // namespace

// std::mutex and every other lock of the process end in pthread_mutex_lock.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  // RTLD_NEXT looks the name up behind this definition and so yields the system's function; a
  // plain call by name would come back here and recurse without end.
  static const auto systemLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (tCountingLocks) ++gLocks;
  return systemLock(mutex);
}

namespace {

TEST(BlockProcessorRealtime, ProcessesWithoutAllocatingOrLockingAfterReset) {
  AudioThreadShared shared;

  constexpr int32_t kMaxBlock = 512;
  BlockParameters parameters;
  parameters.sync = 0.0;
  parameters.settings = {0.3, 0.4, 0.5, EchoRouting::kSeparateLines, 0.5, 0.371, 20.0, 20000.0, 16000.0, 1.0};
  BlockProcessor processor(shared, true, &BlockProcessor::SteadyNowNs);
  processor.Reset(48000.0, 2, kMaxBlock, parameters);

  // Twice the announced maximum, because the oversized blocks below run to 2 * 512 - 1 = 1023
  // frames.
  std::vector<double> inL(kMaxBlock * 2), inR(kMaxBlock * 2), outL(kMaxBlock * 2), outR(kMaxBlock * 2);
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  std::mt19937 random(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (size_t i = 0; i < inL.size(); ++i) {
    inL[i] = unit(random) - 0.5;
    inR[i] = unit(random) - 0.5;
  }

  // Raised after the buffers and Reset, which are free to allocate and lock, and lowered again
  // before the assertions for the same reason.
  tCountingLocks = true;
  const long allocations = qm::test::AllocationsDuring([&] {
    for (int block = 0; block < 4000; ++block) {
      // Everything a user and a host change between blocks, including what redesigns filters,
      // switches routing, crossfades the bypass, trips the output guard and exceeds the block size.
      parameters.mixPercent = 100.0 * unit(random);
      parameters.outputDb = 48.0 * unit(random) - 24.0;
      parameters.driveDb = 36.0 * unit(random) - 18.0;
      parameters.widthPercent = 200.0 * unit(random) - 100.0;
      parameters.duckDb = block % 3 == 0 ? 0.0 : 24.0 * unit(random);
      parameters.duckReleaseMs = 50.0 + 1950.0 * unit(random);
      // Blocks 80 to 119 of each 120 are bypassed, long enough for the crossfade to finish in both
      // directions.
      parameters.bypass = (block / 40) % 3 == 2 ? 1.0 : 0.0;
      parameters.sync = block % 100 < 50 ? 0.0 : 1.0;
      parameters.hostTempo = 60.0 + 120.0 * unit(random);
      parameters.renderingOffline = block % 500 > 450;
      parameters.settings.timeLeftSec = 0.001 + 3.0 * unit(random);
      parameters.settings.timeRightSec = 0.001 + 3.0 * unit(random);
      parameters.settings.feedback = 0.95 * unit(random);
      parameters.settings.pingPong = static_cast<EchoRouting>((block / 25) % 2);
      parameters.settings.lowCutHz = 20.0 + 1980.0 * unit(random);
      parameters.settings.highCutHz = 1000.0 + 19000.0 * unit(random);
      parameters.settings.wobble = 2.0 * unit(random);
      if (block % 7 == 0) shared.inputMode = static_cast<InputMode>((block / 7) % 3);
      shared.editorOpen = (block / 60) % 2 == 0;
      if (block % 11 == 0) {
        // Ranges from -1, a press in the editor, to 1198, well past the 512 frames of a normal
        // block.
        shared.tapOffset = static_cast<int32_t>(random() % 1200) - 1;
        shared.tapPending = true;
      }
      shared.resetRequest = block % 97 == 0;
      shared.redetectRequest = block % 89 == 0;
      // Frame 100 is rewritten before each block, so the infinity lasts for one block in 301 and
      // is 0.1 again in the next.
      inL[100] = block % 301 == 0 ? std::numeric_limits<double>::infinity() : 0.1;

      // Every 13th block draws 0 to 1023 frames, which covers empty blocks as well as blocks
      // longer than Reset was told.
      const int32_t frames = block % 13 == 0 ? static_cast<int32_t>(random() % (2 * kMaxBlock)) : kMaxBlock;
      const int32_t channelsIn = block % 17 == 0 ? 1 : 2;
      const int32_t channelsOut = block % 19 == 0 ? 1 : 2;
      processor.Process(inputs, channelsIn, outputs, channelsOut, frames, parameters);
      shared.tappedInterval.exchange(-1.0);
    }
  });
  tCountingLocks = false;

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(gLocks.load(), 0);
  // Empty and oversized blocks count too, so the total equals the number of Process calls.
  EXPECT_EQ(shared.audioBlockCounter.load(), 4000);
}

// The zeros asserted above mean something only if both counters can rise, which is shown here with
// one known allocation and one known lock.
TEST(BlockProcessorRealtime, TheCountersSeeAllocationsAndLocks) {
  std::vector<double>* allocated = nullptr;
  EXPECT_GE(qm::test::AllocationsDuring([&] { allocated = new std::vector<double>(16); }), 1);
  delete allocated;
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  tCountingLocks = true;
  pthread_mutex_lock(&mutex);
  tCountingLocks = false;
  pthread_mutex_unlock(&mutex);
  // Reading and clearing in one step puts the global counter back to 0 for a test that runs
  // afterwards in the same process.
  EXPECT_EQ(gLocks.exchange(0), 1);
}

} // namespace
