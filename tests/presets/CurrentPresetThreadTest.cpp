// The host may restore a state on its own thread while the UI thread checks the current preset.
#include "CurrentPreset.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CurrentPreset, RestoreOnTheHostThreadWhileTheUiThreadChecks) {
  CurrentPreset preset;
  std::thread host([&] {
    for (int i = 0; i < 2000; ++i) preset.Restored(i % 2 ? "Echo" : "Other", false, i % 3 == 0);
  });
  const std::vector<double> params{1, 2, 3};
  for (int i = 0; i < 2000; ++i) {
    preset.CheckModified(params);
    (void)preset.Get();
  }
  host.join();
  EXPECT_EQ(preset.Name(), "Echo");
}
