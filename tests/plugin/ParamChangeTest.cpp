// The Tap rising edge from host and editor, and parameters set from plug-in code as user gestures.
#include "DelayFixture.h"

#include "IByteChunk.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST_F(DelayTest, AHostTapBecomesAPendingTapWithItsSampleOffset) {
  StartProcessing();
  EXPECT_FALSE(delay->GetAudioShared().tapPending); // the reset road after initialize makes no tap
  vst3host::AudioBlock block(2, 2, 512);
  block.Changes().AddPoint(kTap, 0, 0.0);
  block.Changes().AddPoint(kTap, 100, 1.0);
  ASSERT_EQ(block.Process(*processor.Get(), 512), kResultOk);
  EXPECT_FALSE(delay->GetAudioShared().tapPending) << "raised before the block, taken by the block processing";
  EXPECT_EQ(delay->GetAudioShared().tapOffset, 100);

  // Still held: an editor press now is no new edge and leaves the host's offset in place.
  delay->ChangeParamFromUI(kTap, 1.0);
  EXPECT_EQ(delay->GetAudioShared().tapOffset, 100);
}

TEST_F(DelayTest, ATapUpAndDownWithinOneBlockIsNoTap) {
  StartProcessing();
  vst3host::AudioBlock block(2, 2, 512);
  block.Changes().AddPoint(kTap, 0, 0.0);
  block.Changes().AddPoint(kTap, 100, 1.0);
  block.Changes().AddPoint(kTap, 200, 0.0);
  block.Process(*processor.Get(), 512);
  EXPECT_FALSE(delay->GetAudioShared().tapPending);
  EXPECT_EQ(Value(kTap), 0.0);
}

TEST_F(DelayTest, AnEditorTapHasOffsetMinusOne) {
  StartProcessing();
  delay->ChangeParamFromUI(kTap, 1.0);
  EXPECT_TRUE(delay->GetAudioShared().tapPending);
  EXPECT_EQ(delay->GetAudioShared().tapOffset, -1);
}

TEST_F(DelayTest, RecalledTapsAndOtherParametersMakeNoTap) {
  StartProcessing();
  iplug::IByteChunk chunk;
  for (int i = 0; i < kNumParams; ++i) {
    const double value = i == kTap ? 1.0 : delay->GetParam(i)->Value();
    chunk.Put(&value);
  }
  EXPECT_EQ(delay->UnserializeParams(chunk, 0), kNumParams * 8);
  EXPECT_EQ(Value(kTap), 1.0);
  EXPECT_FALSE(delay->GetAudioShared().tapPending);
  delay->ChangeParamFromUI(kFeedback, 50);
  delay->ChangeParamFromUI(kSync, 0);
  EXPECT_FALSE(delay->GetAudioShared().tapPending);
  EXPECT_EQ(delay->GetAudioShared().tapOffset, 0);
}

TEST_F(DelayTest, ChangeParamFromUiTellsTheHostOneConstrainedGesture) {
  StartProcessing();
  delay->ChangeParamFromUI(kTimeL, 3000); // beyond the range
  delay->ChangeParamFromUI(kNoteR, 4.4);  // between steps
  EXPECT_EQ(Value(kTimeL), 2000.0);
  EXPECT_EQ(Value(kNoteR), 4.0);
  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = handler->TakeEdits();
  ASSERT_EQ(edits.size(), 6u);
  EXPECT_EQ(edits[0].kind, Kind::kBegin);
  EXPECT_EQ(edits[1].kind, Kind::kPerform);
  EXPECT_EQ(edits[1].value, 1.0);
  EXPECT_EQ(edits[2].kind, Kind::kEnd);
  EXPECT_EQ(edits[4].id, static_cast<ParamID>(kNoteR));
  EXPECT_DOUBLE_EQ(edits[4].value, 4.0 / 18.0);
  delay->ChangeParamFromUI(99, 1.0); // no such parameter: nothing happens
  EXPECT_TRUE(handler->TakeEdits().empty());
}
