// The audio road allocates nothing: every process call is counted through a replaced operator new.
#include "AllocationCounter.h"
#include "DelayFixture.h"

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
  ASSERT_EQ(qm::test::AllocationsDuring([] {
              int* volatile probe = new int(1); // volatile: the pair may not be optimised away
              delete probe;
            }),
            1);

  long allocations = 0;
  for (int i = 0; i < 200; ++i) {
    const int frames = (i * 37) % 1025; // 0 to 1024, beyond the announced 256 too
    block.Changes().AddPoint(kFeedback, 0, (i % 10) / 10.0);
    block.Changes().AddPoint(kTap, frames / 2, i % 2);
    block.Changes().AddPoint(iplug::IPlugVST3::kBypassParamId, 0, i % 7 == 0 ? 1.0 : 0.0);
    allocations += qm::test::AllocationsDuring([&] {
      block.Process(*processor.Get(), frames);
      inPlace.Process(*processor.Get(), 256);
      processor->process(flush);
      if (i % 50 == 0) processor->setProcessing(false);
    });
  }
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, RealtimeTest, testing::Values(kSample32, kSample64));
