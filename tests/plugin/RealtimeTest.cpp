// The audio road allocates nothing: every process call is counted through a replaced operator new.
// The replaced operator delete frees what the replaced operator new took from malloc; GCC cannot see
// that pairing once both are inlined and warns about every delete in this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "DelayFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};

} // namespace

void* operator new(std::size_t size) {
  if (tCounting)
    ++gAllocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Steinberg;
using namespace Steinberg::Vst;

class RealtimeTest : public DelayTest, public testing::WithParamInterface<int32> {};

TEST_P(RealtimeTest, ProcessingNeverAllocates) {
  const int32 sampleSize = GetParam();
  ASSERT_EQ(component->initialize(host.Get()), kResultOk);
  ProcessSetup setup{kRealtime, sampleSize, 256, 44100};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  component->setActive(true);
  processor->setProcessing(true);
  vst3host::AudioBlock block(2, 2, 1024, sampleSize);
  vst3host::AudioBlock inPlace(2, 2, 256, sampleSize);
  inPlace.ProcessInPlace(true);
  ProcessData flush{};
  flush.symbolicSampleSize = sampleSize;

  // The counter sees allocations at all.
  tCounting = true;
  int* volatile probe = new int(1); // volatile: the pair may not be optimised away
  delete probe;
  tCounting = false;
  ASSERT_EQ(gAllocations.exchange(0), 1);

  for (int i = 0; i < 200; ++i) {
    const int frames = (i * 37) % 1025; // 0 to 1024, beyond the announced 256 too
    block.Changes().AddPoint(kFeedback, 0, (i % 10) / 10.0);
    block.Changes().AddPoint(kTap, frames / 2, i % 2);
    block.Changes().AddPoint(iplug::IPlugVST3::kBypassParamId, 0, i % 7 == 0 ? 1.0 : 0.0);
    tCounting = true;
    block.Process(*processor.Get(), frames);
    inPlace.Process(*processor.Get(), 256);
    processor->process(flush);
    if (i % 50 == 0)
      processor->setProcessing(false);
    tCounting = false;
  }
  EXPECT_EQ(gAllocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, RealtimeTest, testing::Values(kSample32, kSample64));
