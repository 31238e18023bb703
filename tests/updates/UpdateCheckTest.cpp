// The update check: the shared request schedule, the cache, the marker file and what is published.
#include "UpdateCheck.h"

#include "LoopbackHttpServer.h"
#include "ScopedEnvironment.h"
#include "SmallFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace pelloquine::updates {
namespace {

namespace fs = std::filesystem;

// Drives UpdateCheck through its cache and marker files in a temporary folder, mostly with a clock
// and a fetch function that the fixture supplies. The scripted fetch notes the address and the
// cache's text at that moment, so a test can tell what was on disk before the request from what is
// there afterwards. Checks made within one test share folder, clock and response, and so behave
// like several plug-in instances side by side. The UpdateCheckDefaults tests use the default
// configuration, steered by environment variables and a loopback server.
constexpr std::int64_t kNow = 1734000000;
const std::string kNewerFeed = R"({"quellmoor-delay":{"version":"1.3.0","page":"/quellmoor-delay"}})";
const std::string kSameFeed = R"({"quellmoor-delay":{"version":"1.2.1","page":"/quellmoor-delay"}})";
const std::string kMarkerText = "The Pelloquine plug-ins do not check for updates while this file is here.\n";

using qm::test::ScopedEnvironment;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One maker folder shared by the instances a test makes; a scripted clock and feed.
class UpdateCheckTest : public testing::Test {
protected:
  // The lambdas hold `this`, so a check must not outlive the fixture. mFolder is read here, so a
  // test that wants another folder sets it before the call.
  std::unique_ptr<UpdateCheck> MakeCheck() {
    UpdateCheck::Config config;
    config.productKey = "quellmoor-delay";
    config.currentVersion = "1.2.1";
    config.folder = mFolder;
    config.feedUrl = "https://pelloquine.audio/updates.json";
    // Reads mNow at each call, so moving mNow also moves time for checks that already exist.
    config.now = [this] { return mNow.load(); };
    config.fetch = [this](const std::string& address, std::stop_token) {
      mAddresses.push_back(address);
      mCacheSeenByFetch = ReadBytes(CachePath());
      return mResponse;
    };
    return std::make_unique<UpdateCheck>(std::move(config));
  }

  fs::path CachePath() const { return mFolder / "updates.json"; }
  fs::path MarkerPath() const { return mFolder / "updates-off"; }
  void WriteCache(std::int64_t checkedAt, const std::string& feed) {
    // A failed ASSERT leaves only this helper; the test is marked as failed but runs on.
    ASSERT_TRUE(WriteFileAtomically(CachePath(), FormatCacheText({checkedAt, feed})));
  }
  UpdateCache Cache() const { return ParseCacheText(ReadBytes(CachePath())); }

  qm::test::TempFolder mTemp;
  // Only a path at first: the folder does not exist until a test or a check creates it.
  fs::path mFolder = mTemp.Path() / "Pelloquine";
  std::atomic<std::int64_t> mNow{kNow};
  HttpResult mResponse{200, kNewerFeed};
  std::vector<std::string> mAddresses;
  std::string mCacheSeenByFetch;
};

TEST_F(UpdateCheckTest, StartsEnabledWithNothingToAnnounce) {
  const auto check = MakeCheck();
  EXPECT_TRUE(check->IsEnabled());
  EXPECT_FALSE(check->Info());
  EXPECT_EQ(check->ChangeCounter(), 0);
  EXPECT_FALSE(fs::exists(mFolder)); // construction writes nothing
}

TEST_F(UpdateCheckTest, AnnouncesACachedNewerVersionAtConstruction) {
  // The stamp is 60 seconds old and no pass is run, so the announcement can come from the cached
  // feed alone.
  WriteCache(kNow - 60, kNewerFeed);
  const auto check = MakeCheck();
  ASSERT_TRUE(check->Info());
  EXPECT_EQ(*check->Info(), (UpdateInfo{"1.3.0", "https://pelloquine.audio/quellmoor-delay"}));
  EXPECT_EQ(check->ChangeCounter(), 1);
}

TEST_F(UpdateCheckTest, FirstPassClaimsTheSlotBeforeRequestingAndCachesTheFeed) {
  const auto check = MakeCheck();
  RefreshUpdateCheck(*check);
  ASSERT_EQ(mAddresses.size(), 1u);
  // At the time of the request the cache already holds the new stamp with an empty feed. That
  // claim is what keeps other instances from requesting at the same time.
  EXPECT_EQ(mCacheSeenByFetch, FormatCacheText({kNow, ""}));
  EXPECT_EQ(ReadBytes(CachePath()), FormatCacheText({kNow, kNewerFeed}));
  EXPECT_TRUE(check->Info());
  EXPECT_EQ(check->ChangeCounter(), 1);

  // The same feed again changes nothing that is published.
  mNow += 600;
  // The stamp is now exactly 600 seconds old, so a second request goes out.
  RefreshUpdateCheck(*check);
  EXPECT_EQ(mAddresses.size(), 2u);
  EXPECT_EQ(check->ChangeCounter(), 1);
}

struct ScheduleCase {
  const char* name;
  std::int64_t checkedAt;
  bool requested;
};

// googletest prints parameters through this overload; without it the struct would show as raw
// bytes.
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

class UpdateSchedule : public UpdateCheckTest, public testing::WithParamInterface<ScheduleCase> {};

TEST_P(UpdateSchedule, RequestsOnlyWhenTheSharedSlotIsDue) {
  // The cached feed offers the running version itself, so the stamp alone varies between the
  // cases.
  WriteCache(GetParam().checkedAt, kSameFeed);
  const auto check = MakeCheck();
  check->Run();
  EXPECT_EQ(mAddresses.size(), GetParam().requested ? 1u : 0u);
  // A pass that requests stamps the slot with its own time; one that does not must leave the stamp
  // as it was.
  EXPECT_EQ(Cache().checkedAt, GetParam().requested ? kNow : GetParam().checkedAt);
}

// The limit is 600 seconds, inclusive: an age of 599 waits, 600 requests. A stamp ahead of the
// clock counts as due, so a clock that was set back cannot block the checks. With INT64_MIN the
// plain difference kNow - checkedAt would not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(Stamps, UpdateSchedule,
                         testing::Values(ScheduleCase{"Recent", kNow - 300, false},
                                         ScheduleCase{"AlmostDue", kNow - 599, false},
                                         ScheduleCase{"Due", kNow - 600, true},
                                         ScheduleCase{"InTheFuture", kNow + 3600, true},
                                         ScheduleCase{"FarInThePast", INT64_MIN, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnacceptedResponseCase {
  const char* name;
  HttpResult response;
};

void PrintTo(const UnacceptedResponseCase& c, std::ostream* out) { *out << c.name; }

class UnacceptedResponse : public UpdateCheckTest, public testing::WithParamInterface<UnacceptedResponseCase> {};

TEST_P(UnacceptedResponse, KeepsTheOldFeedAndStillHoldsEveryInstanceOff) {
  // 700 seconds old, so the slot is due and the pass does request.
  WriteCache(kNow - 700, kNewerFeed);
  mResponse = GetParam().response;
  const auto first = MakeCheck();
  RefreshUpdateCheck(*first);
  ASSERT_EQ(mAddresses.size(), 1u);
  // The stamp moves on although the response was refused, while the old feed, and with it the
  // announcement, stays.
  EXPECT_EQ(Cache().checkedAt, kNow);
  EXPECT_EQ(Cache().feed, kNewerFeed);
  EXPECT_TRUE(first->Info());

  // This instance has requested nothing itself; the stamp left by the first one holds it off until
  // kNow + 600.
  const auto second = MakeCheck();
  mNow = kNow + 599;
  second->Run();
  EXPECT_EQ(mAddresses.size(), 1u);
  mNow = kNow + 600;
  second->Run();
  EXPECT_EQ(mAddresses.size(), 2u);
}

// NotFound carries a usable feed, so only its status can refuse it. Oversized is a valid feed
// padded with spaces to 65537 bytes, one more than allowed, so only its size can.
INSTANTIATE_TEST_SUITE_P(
    Responses, UnacceptedResponse,
    testing::Values(UnacceptedResponseCase{"NoResponse", {0, ""}}, UnacceptedResponseCase{"NotFound", {404, kSameFeed}},
                    UnacceptedResponseCase{"Array", {200, "[1,2]"}}, UnacceptedResponseCase{"NotJson", {200, "<html>"}},
                    UnacceptedResponseCase{"Oversized", {200, kSameFeed + std::string(65537 - kSameFeed.size(), ' ')}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, NeverRequestsWhenTheSlotCannotBeRecorded) {
  // A regular file stands where a parent folder would be needed, so neither the folder nor the
  // stamp can be written. Without a stamp other instances could not see the claim, hence no
  // request.
  std::ofstream(mTemp.Path() / "file") << "x";
  mFolder = mTemp.Path() / "file" / "Pelloquine";
  const auto check = MakeCheck();
  RefreshUpdateCheck(*check);
  EXPECT_TRUE(mAddresses.empty());
}

TEST_F(UpdateCheckTest, WithoutAFolderNothingIsWrittenOrRequested) {
  // A relative path is treated like no folder at all. SetEnabled(false) then has nowhere to put
  // the marker, so the check stays enabled.
  mFolder = "relative/Pelloquine";
  const auto check = MakeCheck();
  RefreshUpdateCheck(*check);
  check->SetEnabled(false);
  EXPECT_TRUE(mAddresses.empty());
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_TRUE(check->IsEnabled());
}

TEST_F(UpdateCheckTest, MayCheckIsAskedOnlyWhenTheMarkerIsAbsent) {
  int asked = 0;
  UpdateCheck::Config config;
  config.folder = mFolder;
  config.fetch = [this](const std::string& address, std::stop_token) {
    mAddresses.push_back(address);
    return mResponse;
  };
  // The comma operator counts the question, then answers no.
  config.mayCheck = [&] { return ++asked, false; };
  UpdateCheck check(std::move(config));
  check.Run();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(mAddresses.empty());
  // A refusal comes before the slot is claimed, so it leaves no cache file behind.
  EXPECT_FALSE(fs::exists(CachePath()));
  check.SetEnabled(false);
  check.Run();
  // With the marker in place the pass ends before mayCheck is asked, so the count stays at 1.
  EXPECT_EQ(asked, 1);
}

TEST_F(UpdateCheckTest, TheMarkerSwitchesChecksOffAndOn) {
  WriteCache(kNow - 60, kNewerFeed);
  const auto check = MakeCheck();
  // The cached newer version was published at construction. Switching off withdraws it, which
  // makes 2, and switching on brings it back, which makes 3.
  ASSERT_EQ(check->ChangeCounter(), 1);

  check->SetEnabled(false);
  EXPECT_EQ(ReadBytes(MarkerPath()), kMarkerText);
  EXPECT_EQ(kMarkerText.size(), 74u);
  EXPECT_FALSE(check->IsEnabled());
  EXPECT_FALSE(check->Info());
  EXPECT_EQ(check->ChangeCounter(), 2);

  // An hour later the slot is long due, so only the marker can be holding the request back.
  mNow += 3600;
  const std::string cacheBefore = ReadBytes(CachePath());
  RefreshUpdateCheck(*check);
  EXPECT_TRUE(mAddresses.empty());
  EXPECT_EQ(ReadBytes(CachePath()), cacheBefore);

  check->SetEnabled(true);
  EXPECT_FALSE(fs::exists(MarkerPath()));
  EXPECT_TRUE(check->IsEnabled());
  EXPECT_TRUE(check->Info());
  EXPECT_EQ(check->ChangeCounter(), 3);
}

TEST_F(UpdateCheckTest, AMarkerMadeByAnotherInstanceShowsAtTheNextRefresh) {
  const auto check = MakeCheck();
  const auto other = MakeCheck();
  other->SetEnabled(false);
  // IsEnabled reports what the last refresh found, so the other instance's marker goes unnoticed
  // until Refresh looks at the folder again.
  EXPECT_TRUE(check->IsEnabled());
  check->Refresh();
  EXPECT_FALSE(check->IsEnabled());
}

TEST_F(UpdateCheckTest, AnyEntryNamedLikeTheMarkerCountsButADanglingLinkDoesNot) {
  fs::create_directories(mFolder);
  // The link's target does not exist, and the marker test follows links, so this counts as absent.
  fs::create_symlink(mFolder / "nowhere", MarkerPath());
  EXPECT_TRUE(MakeCheck()->IsEnabled());
  fs::remove(MarkerPath());

  fs::create_directory(MarkerPath());
  std::ofstream(MarkerPath() / "keep") << "x";
  const auto check = MakeCheck();
  EXPECT_FALSE(check->IsEnabled());
  // Starting switched off already counts as one change, whereas an enabled start with nothing to
  // announce leaves the counter at 0.
  EXPECT_EQ(check->ChangeCounter(), 1);
  check->SetEnabled(true); // a folder that is not empty stays
  EXPECT_FALSE(check->IsEnabled());
  fs::remove(MarkerPath() / "keep");
  // Now that the folder is empty it can be removed like a marker file.
  check->SetEnabled(true);
  EXPECT_TRUE(check->IsEnabled());
  EXPECT_FALSE(fs::exists(MarkerPath()));
}

TEST_F(UpdateCheckTest, TheEnvironmentReplacesTheFeedAddressUnlessEmpty) {
  {
    const ScopedEnvironment feed("PELLOQUINE_UPDATES_URL", "http://127.0.0.1:1/other.json");
    EXPECT_EQ(MakeCheck()->FeedUrl(), "http://127.0.0.1:1/other.json");
  }
  // Set but empty works like unset: the address from the configuration stays.
  const ScopedEnvironment empty("PELLOQUINE_UPDATES_URL", "");
  EXPECT_EQ(MakeCheck()->FeedUrl(), "https://pelloquine.audio/updates.json");
}

TEST_F(UpdateCheckTest, AStaleRefreshNeverUndoesTheMenusChoice) {
  // A large cached feed makes the worker's refresh slow to evaluate: it reads the marker before the menu
  // writes it and publishes after the menu's own, quicker, refresh.
  std::string feed = R"({"quellmoor-delay":{"version":"1.3.0","page":"/q"},"padding":[)";
  // 1500 elements of 6 bytes make about 9000 bytes: many values to parse, yet well below the 64
  // KiB limit.
  for (int i = 0; i < 1500; ++i) feed += "[1,2],";
  feed += "0]}";
  WriteCache(kNow, feed);
  const auto check = MakeCheck();
  int undone = 0;
  for (int trial = 0; trial < 10; ++trial) {
    check->SetEnabled(true);
    std::atomic<bool> go{false};
    std::thread worker([&] {
      // Spinning on `go` lets both threads start their work at nearly the same moment.
      while (!go) {
      }
      check->Refresh();
    });
    go = true;
    check->SetEnabled(false);
    worker.join();
    // Read after the join, when both refreshes are over; adds 1 for each trial that ended enabled
    // against the last choice.
    undone += check->IsEnabled();
  }
  EXPECT_EQ(undone, 0);
}

TEST(UpdateCheckDefaults, FetchTheFeedOverHttpAndBuildPagesOnTheMakersSite) {
  qm::test::TempFolder temp;
  test::LoopbackHttpServer server(test::LoopbackHttpServer::Response(200, "OK", kNewerFeed));
  const ScopedEnvironment feed("PELLOQUINE_UPDATES_URL", server.Url("/elsewhere.json"));
  UpdateCheck::Config config = MakeUpdateCheckConfig("quellmoor-delay", "1.2.1");
  // Replaces the default folder, so the test leaves the user's own cache and marker alone.
  config.folder = temp.Path();
  UpdateCheck check(std::move(config));
  RefreshUpdateCheck(check);
  ASSERT_EQ(server.Requests().size(), 1u);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(server.Requests()[0].rfind("GET /elsewhere.json HTTP/1.1\r\n", 0), 0u);
  ASSERT_TRUE(check.Info());
  // The page is built on the maker's site even though the feed came from another address.
  EXPECT_EQ(check.Info()->pageUrl, "https://pelloquine.audio/quellmoor-delay");
}

TEST(UpdateCheckDefaults, TheMakersFolderLiesInTheAbsoluteDataHome) {
  {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(MakerDataFolder(), fs::path("/data/home/Pelloquine"));
    EXPECT_EQ(MakeUpdateCheckConfig("p", "1.0.0").folder, fs::path("/data/home/Pelloquine"));
    EXPECT_EQ(MakeUpdateCheckConfig("p", "1.0.0").feedUrl, "https://pelloquine.audio/updates.json");
  }
  const ScopedEnvironment home("HOME", "/home/someone");
  // An empty and a relative XDG_DATA_HOME are both passed over in favour of .local/share under
  // HOME.
  for (const char* relative : {"", "data"}) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", relative);
    EXPECT_EQ(MakerDataFolder(), fs::path("/home/someone/.local/share/Pelloquine"));
  }
  const ScopedEnvironment dataHome("XDG_DATA_HOME", "data");
  // Hides the HOME set above. Destructors run in reverse order, so that value returns first and
  // the original one last.
  const ScopedEnvironment relativeHome("HOME", "someone");
  EXPECT_TRUE(MakerDataFolder().empty());
}

} // namespace
} // namespace pelloquine::updates
