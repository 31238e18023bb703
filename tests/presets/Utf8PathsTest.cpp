// Paths from UTF-8 names and back: malformed names are refused, malformed file names shown repaired.
#include "Utf8Paths.h"

#include <gtest/gtest.h>

TEST(Utf8Paths, PathsRoundTripAndMalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8FromPath(PathFromUtf8("Echo \xC3\xA9")), "Echo \xC3\xA9");
  EXPECT_EQ(Utf8FromPath(std::filesystem::path("a\xFF"
                                               "b\xC3")),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_THROW(PathFromUtf8("a\xFF"), std::invalid_argument);
}
