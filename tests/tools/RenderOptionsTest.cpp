// The renderer's command line: the two forms it takes and the mistakes it explains.
#include "RenderOptions.h"

#include <gtest/gtest.h>

using namespace qmrender;

// Feeds argument lists to the parser, which returns either the options or nothing together with a
// message in error. The successful forms check the fields read, the last test the messages. Here
// the output file stands between two options, so files are recognised by their order among
// themselves and not by their place on the line.
TEST(RenderOptions, ReadsTheRenderFormWithItsOptions) {
  std::string error;
  const auto options = ParseRenderOptions({"b.vst3", "in.wav", "--set", "Feedback=50", "out.wav", "--set",
                                           "Note L=1/8D", "--rate", "96000", "--block", "64", "--tail", "5"},
                                          error);
  // Has to end the test on failure, since the lines below dereference the result.
  ASSERT_TRUE(options) << error;
  EXPECT_FALSE(options->demo);
  EXPECT_EQ(options->bundle, "b.vst3");
  EXPECT_EQ(options->input, "in.wav");
  EXPECT_EQ(options->output, "out.wav");
  // A repeated --set adds a setting instead of replacing the one before, and the title may contain
  // a space.
  ASSERT_EQ(options->settings.size(), 2u);
  EXPECT_EQ(options->settings[1].first, "Note L");
  EXPECT_EQ(options->settings[1].second, "1/8D");
  EXPECT_EQ(options->sampleRateHz, 96000.0);
  EXPECT_EQ(options->blockSize, 64);
  EXPECT_EQ(options->maxTailSeconds, 5.0);
}

TEST(RenderOptions, ReadsTheDemoForm) {
  std::string error;
  const auto options = ParseRenderOptions({"--demo", "dry.wav"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->demo);
  EXPECT_EQ(options->output, "dry.wav");
}

TEST(RenderOptions, ReadsTheEditorImageForm) {
  std::string error;
  // Not const, because the second parse is assigned to it to check the scale used when none is
  // given.
  auto options = ParseRenderOptions({"--editor-png", "editor.png", "--scale", "1.5"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->editorImage, "editor.png");
  // 1.5 has an exact binary form, so comparing floats for equality is sound here.
  EXPECT_EQ(options->editorScale, 1.5f);
  options = ParseRenderOptions({"--editor-png", "editor.png"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->editorScale, 1.f);
}

TEST(RenderOptions, HelpWinsOverEverythingElse) {
  // Help must win on either side of a mistake: after the invalid block size 0 and before the
  // unknown --loud. The first list spells out its type because bare braces alone would give the
  // loop no element type to deduce.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"b", "--block", "0", "--help"}, {"--help", "--loud"}}) {
    std::string error;
    const auto options = ParseRenderOptions(arguments, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->help);
  }
}

TEST(RenderOptions, ExplainsMistakes) {
  // The limits are tried from just outside: 0 and 8193 for a block of 1 to 8192. The nan rows
  // matter because NaN compares false with everything, so a test for too small or too large alone
  // would let it pass. "44k" shows that a number followed by other characters is refused.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"b.vst3", "in.wav"}, "expected a bundle, an input file and an output file"},
      {{"b", "i", "o", "--set", "Feedback"}, "--set expects \"Title=Value\""},
      {{"b", "i", "o", "--set", "=5"}, "--set expects \"Title=Value\""},
      {{"b", "i", "o", "--block", "0"}, "--block expects a whole number from 1 to 8192"},
      {{"b", "i", "o", "--block", "8193"}, "--block expects a whole number from 1 to 8192"},
      {{"b", "i", "o", "--block", "12.5"}, "--block expects a whole number"},
      {{"b", "i", "o", "--rate", "nan"}, "--rate expects a sample rate"},
      {{"b", "i", "o", "--rate", "44k"}, "--rate expects a sample rate"},
      {{"b", "i", "o", "--tail", "-1"}, "--tail expects seconds"},
      {{"b", "i", "o", "--rate"}, "--rate needs a value"},
      {{"b", "i", "o", "--loud"}, "unknown option --loud"},
      {{"--demo"}, "--demo takes exactly one output file"},
      {{"--editor-png", "e.png", "--scale", "0.5"}, "--scale expects a window scale from 0.75 to 2"},
      {{"--editor-png", "e.png", "--scale", "2.5"}, "--scale expects a window scale from 0.75 to 2"},
      {{"--editor-png", "e.png", "--scale", "nan"}, "--scale expects a window scale"},
      {{"--editor-png", "e.png", "b", "i", "o"}, "--editor-png takes no other files or settings"},
      {{"--editor-png"}, "--editor-png needs a value"},
      {{"b", "i", "o", "--scale", "1"}, "--scale goes with --editor-png"},
  };
  for (const auto& c : cases) {
    // New for each case, so a message left by the previous one cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(ParseRenderOptions(c.arguments, error)) << c.message;
    // Searches for a part of the message, so the table may quote just its beginning.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}
