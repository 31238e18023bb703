// The parameters as a host reads and converts them: the 19 of the plug-in and the host bypass.
#include "BundleFixture.h"

#include "Unicode.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;

namespace {

// Holds tables of expected values against the edit controller of a newly created plug-in:
// descriptions, display texts, parsed texts and plain values, each looked up by parameter id. The
// same curves run through the tables, so changing a range or a default means changing rows in
// several tests. The last test writes values instead and reads them back through the controller.
constexpr int32 kAutomate = ParameterInfo::kCanAutomate;
constexpr int32 kList = ParameterInfo::kCanAutomate | ParameterInfo::kIsList;

} // namespace

TEST_F(BundleTest, ParameterInfoOfAllParameters) {
  // Defaults are written as formulas of the plain value. Time L is 500 ms on a cubic curve from 1
  // to 2000 ms, so cbrt((500 - 1) / (2000 - 1)), about 0.63. Duck Release is 400 ms on a
  // logarithmic curve from 50 to 2000 ms, so log(400 / 50) / log(2000 / 50). A list with stepCount
  // 18 has 19 entries, and entry 13 sits at 13/18.
  const struct {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultNormalized;
    int32 flags;
  } expected[] = {
      {0, "Bypass", "", 1, 0.0, kAutomate},
      {1, "Time L", "ms", 0, std::cbrt(499.0 / 1999.0), kAutomate},
      {2, "Time R", "ms", 0, std::cbrt(499.0 / 1999.0), kAutomate},
      {3, "Note L", "", 18, 13.0 / 18.0, kList},
      {4, "Note R", "", 18, 13.0 / 18.0, kList},
      {5, "Sync", "", 1, 1.0, kAutomate},
      {6, "Link", "", 1, 1.0, kAutomate},
      {7, "Feedback", "%", 0, 30.0 / 95.0, kAutomate},
      {8, "Ping Pong", "", 1, 0.0, kAutomate},
      {9, "Drive", "dB", 0, 0.5, kAutomate},
      {10, "Low Cut", "Hz", 0, 0.0, kAutomate},
      {11, "High Cut", "Hz", 0, 1.0, kAutomate},
      {12, "Wobble", "%", 0, 0.5, kAutomate},
      {13, "Width", "", 0, 0.5, kAutomate},
      {14, "Tap", "", 1, 0.0, kAutomate},
      {15, "Duck", "dB", 0, 0.0, kAutomate},
      {16, "Duck Release", "ms", 0, std::log(8.0) / std::log(40.0), kAutomate},
      {17, "Mix", "%", 0, 1.0, kAutomate},
      {18, "Output", "", 0, 0.5, kAutomate},
      {qm::test::kHostBypassId, "Bypass", "", 1, 0.0, kList | ParameterInfo::kIsBypass},
  };
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->Controller();
  // The loop below indexes the table with this count, so a mismatch has to end the test here; a
  // new parameter needs a new row at its own index.
  ASSERT_EQ(controller->getParameterCount(), qm::test::kParameterCount);
  for (int32 index = 0; index < qm::test::kParameterCount; ++index) {
    const auto& e = expected[index];
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk) << index;
    EXPECT_EQ(info.id, e.id) << index;
    EXPECT_EQ(iplug::Utf16ToUtf8(info.title, 128), e.title) << index;
    EXPECT_EQ(iplug::Utf16ToUtf8(info.units, 128), e.units) << e.title;
    EXPECT_EQ(info.stepCount, e.stepCount) << e.title;
    EXPECT_NEAR(info.defaultNormalizedValue, e.defaultNormalized, 1e-12) << e.title;
    EXPECT_EQ(info.unitId, kRootUnitId) << e.title;
    EXPECT_EQ(info.flags, e.flags) << e.title;
    // A fresh instance holds its defaults.
    EXPECT_NEAR(controller->getParamNormalized(e.id), e.defaultNormalized, 1e-12) << e.title;
  }
  ParameterInfo info{};
  // The first index past the end and a negative one must both be refused.
  EXPECT_NE(controller->getParameterInfo(qm::test::kParameterCount, info), kResultOk);
  EXPECT_NE(controller->getParameterInfo(-1, info), kResultOk);
}

TEST_F(BundleTest, DisplayTextsForNormalizedValues) {
  // The 24.04/48 and 23.96/48 rows are +0.04 dB and -0.04 dB: both round to zero, which must then
  // show neither a plus nor a minus sign. The 21 Hz row inverts 20 * 100^n, the curve of Low Cut.
  const struct {
    ParamID id;
    double normalized;
    const char* text;
  } cases[] = {
      {0, 0.0, "off"},
      {0, 1.0, "on"},
      {1, 0.5, "250.9"}, // 250.875 ms, one decimal like its 0.1 step
      {3, 13.0 / 18.0, "1/4"},
      {3, 1.0, "Whole"},
      {3, 0.0, "1/64T"},
      {7, 30.0 / 95.0, "30.0"},
      {10, 0.0, "Off"},
      {10, 0.5, "200"},
      {10, std::log(21.0 / 20.0) / std::log(100.0), "21"},
      {11, 1.0, "Off"},
      {11, 0.0, "1000"},
      {15, 0.0, "Off"},
      {15, 0.1 / 24.0, "0.1"},
      {18, 0.0, "-24.0 dB"},
      {18, 1.0, "+24.0 dB"},
      {18, 0.5, "0.0 dB"},
      {18, 24.04 / 48.0, "0.0 dB"},
      {18, 23.96 / 48.0, "0.0 dB"},
      {18, 27.0 / 48.0, "+3.0 dB"},
      {qm::test::kHostBypassId, 0.0, "off"},
      {qm::test::kHostBypassId, 1.0, "on"},
  };
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  for (const auto& c : cases)
    EXPECT_EQ(plugin->DisplayText(c.id, c.normalized), c.text) << c.id << " at " << c.normalized;
}

TEST_F(BundleTest, ValuesFromTextsAndRefusalOfTextsThatAreNoValue) {
  // The last column counts only for accepted rows. "50 %" and "-6 dB" show that a unit may follow
  // the number; -6 dB on the range from -24 to +24 gives (-6 + 24) / 48 = 18/48.
  const struct {
    ParamID id;
    const char* text;
    bool accepted;
    double normalized;
  } cases[] = {
      {7, "50", true, 50.0 / 95.0},
      {7, "50 %", true, 50.0 / 95.0},
      {1, "250.875", true, 0.5},
      {3, "1/8D", true, 12.0 / 18.0},
      {3, "Whole", true, 1.0},
      {5, "off", true, 0.0},
      {5, "on", true, 1.0},
      {10, "Off", true, 0.0},
      {18, "-6 dB", true, 18.0 / 48.0},
      {18, "+3", true, 27.0 / 48.0},
      {7, "1000", true, 1.0}, // beyond the range: constrained
      {3, "1/5", false, 0.0},
      {5, "maybe", false, 0.0},
      {7, "abc", false, 0.0},
      {7, "", false, 0.0},
  };
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  for (const auto& c : cases) {
    // getParamValueByString takes a non-const pointer, so every case converts its text into a
    // buffer of its own.
    std::u16string text = iplug::Utf8ToUtf16(c.text);
    // Starts outside 0 to 1, so a call that reports success without writing a value fails the
    // comparison below.
    ParamValue normalized = -1.0;
    const tresult result = plugin->Controller()->getParamValueByString(c.id, text.data(), normalized);
    EXPECT_EQ(result == kResultOk, c.accepted) << c.id << " \"" << c.text << "\"";
    // Testing the result as well avoids a second, misleading failure when a text was wrongly
    // refused.
    if (c.accepted && result == kResultOk) {
      EXPECT_NEAR(normalized, c.normalized, 1e-9) << c.id << " \"" << c.text << "\"";
    }
  }
}

TEST_F(BundleTest, NormalizedAndPlainConvertBothWaysAndExactlyAtTheEnds) {
  const struct {
    ParamID id;
    double normalized;
    double plain;
  } cases[] = {
      {1, 0.0, 1.0},          {1, 0.5, 250.875}, {1, 1.0, 2000.0},  {3, 1.0, 18.0},
      {3, 13.0 / 18.0, 13.0}, {7, 1.0, 95.0},    {9, 0.5, 0.0},     {10, 0.0, 20.0},
      {10, 0.5, 200.0},       {10, 1.0, 2000.0}, {11, 0.0, 1000.0}, {11, 1.0, 20000.0},
      {16, 0.0, 50.0},        {16, 1.0, 2000.0}, {18, 0.0, -24.0},  {18, 1.0, 24.0},
  };
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->Controller();
  for (const auto& c : cases) {
    // Each direction starts from the table and not from the other's result, so two errors that
    // cancel out cannot hide.
    const double plain = controller->normalizedParamToPlain(c.id, c.normalized);
    const double normalized = controller->plainParamToNormalized(c.id, c.plain);
    // At the ends the values must match to the last bit, with no rounding left over from a cube
    // root or logarithm: 2000 ms has to give exactly 1.0.
    if (c.normalized == 0.0 || c.normalized == 1.0) {
      EXPECT_EQ(plain, c.plain) << c.id << " at " << c.normalized;
      EXPECT_EQ(normalized, c.normalized) << c.id << " at " << c.plain;
    } else {
      // The tolerance grows with the value but never drops below 1e-9: about 2.5e-7 for 250.875
      // ms, and 1e-9 for the 0 dB of Drive, where a purely relative one would be zero.
      EXPECT_NEAR(plain, c.plain, 1e-9 * std::max(1.0, std::abs(c.plain))) << c.id << " at " << c.normalized;
      EXPECT_NEAR(normalized, c.normalized, 1e-12) << c.id << " at " << c.plain;
    }
  }
}

TEST_F(BundleTest, SetParamNormalizedStoresTheValueAndIgnoresNonFiniteOnes) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->Controller();
  EXPECT_EQ(controller->setParamNormalized(7, 0.25), kResultOk);
  EXPECT_NEAR(controller->getParamNormalized(7), 0.25, 1e-12);
  // Only the stored value is checked here; the return code for NaN is left open.
  controller->setParamNormalized(7, std::nan(""));
  EXPECT_NEAR(controller->getParamNormalized(7), 0.25, 1e-12);
  EXPECT_EQ(controller->setParamNormalized(qm::test::kHostBypassId, 1.0), kResultOk);
  EXPECT_EQ(controller->getParamNormalized(qm::test::kHostBypassId), 1.0);
  EXPECT_NE(controller->setParamNormalized(12345, 0.5), kResultOk);
  // The host's own change is never reported back to it.
  EXPECT_TRUE(plugin->Handler().TakeEdits().empty());
}
