// The poll(2) event loop that tools and tests host editors on.
#include "PollEventLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace iplug::test {
namespace {

// Runs the loop for real stretches of time and counts callbacks. One test feeds it a timer and a
// pipe, then removes both; the other removes a timer from inside its own callback.
TEST(PollEventLoop, RunsTimersAndReadableDescriptorsUntilRemoved) {
  PollEventLoop loop;
  int ticks = 0, reads = 0;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto timer = loop.AddTimer(10, [&] { ++ticks; });
  const auto reader = loop.AddFdHandler(fds[0], [&] {
    char c;
    if (read(fds[0], &c, 1) == 1) ++reads;
  });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  loop.RunFor(60);
  // At 10 ms a tick, 60 ms is nominally six ticks; the bounds leave room for scheduling.
  EXPECT_GE(ticks, 3);
  EXPECT_LE(ticks, 7);
  EXPECT_EQ(reads, 1);

  loop.Remove(timer);
  loop.Remove(reader);
  const int ticksBefore = ticks;
  // This byte stays unread in the pipe, so a reader still registered would fire.
  ASSERT_EQ(write(fds[1], "y", 1), 1);
  loop.RunFor(30);
  EXPECT_EQ(ticks, ticksBefore);
  EXPECT_EQ(reads, 1);
  close(fds[0]);
  close(fds[1]);
}

TEST(PollEventLoop, ACallbackMayRemoveItself) {
  PollEventLoop loop;
  int ticks = 0;
  EventLoop::HandlerId id = 0;
  // The callback captures id by reference, so it sees the value assigned once AddTimer has
  // returned.
  id = loop.AddTimer(5, [&] {
    ++ticks;
    loop.Remove(id);
  });
  loop.RunFor(40);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(loop.RunUntil([] { return true; }, 0));
}

} // namespace
} // namespace iplug::test
