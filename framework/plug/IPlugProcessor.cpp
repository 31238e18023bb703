// Channel configuration queries of the processor base.
#include "IPlugProcessor.h"

#include <algorithm>

namespace iplug {

namespace {

// Answers channel questions from the list parsed once at construction; inputs and outputs are
// maximised separately, so layouts 1-in/2-out and 2-in/1-out give 2 and 2.
int MaxOf(const std::vector<ChannelIO>& configs, int ChannelIO::*member) {
  int result = 0;
  for (const auto& config : configs) result = std::max(result, config.*member);
  return result;
}

} // namespace

// mChannelIO is declared before the maxima, so it is filled when MaxOf reads it.
IPlugProcessor::IPlugProcessor(const Config& config)
    : mChannelIO(ParseChannelIO(config.channelIOStr)),
      mMaxInputs(MaxOf(mChannelIO, &ChannelIO::inputs)),
      mMaxOutputs(MaxOf(mChannelIO, &ChannelIO::outputs)),
      mLatency(config.latency) {}

bool IPlugProcessor::IsChannelIOSupported(int inputs, int outputs) const {
  return std::find(mChannelIO.begin(), mChannelIO.end(), ChannelIO{inputs, outputs}) != mChannelIO.end();
}

} // namespace iplug
