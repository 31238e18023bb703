// The update check: schedule shared through the cache file, marker file, published announcement.
#include "UpdateCheck.h"

#include "Json.h"
#include "PlatformFiles.h"
#include "SmallFiles.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace pelloquine::updates {

namespace {

constexpr char kCacheFileName[] = "updates.json";
constexpr char kMarkerFileName[] = "updates-off";
constexpr char kMarkerText[] = "The Pelloquine plug-ins do not check for updates while this file is here.\n";
constexpr char kMakerFolderName[] = "Pelloquine";
constexpr char kFeedUrlVariable[] = "PELLOQUINE_UPDATES_URL";
constexpr std::int64_t kCheckIntervalSeconds = 600;
constexpr std::int32_t kFeedTimeoutSeconds = 8;
constexpr std::int32_t kHttpOk = 200;

// Due after the interval, and also when the stamp lies in the future (the clock was set back).
bool RequestDue(std::int64_t checkedAt, std::int64_t now) {
  if (checkedAt > now) return true;
  // now >= checkedAt, so the unsigned difference is exact even for stamps far in the past.
  const auto elapsed = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(checkedAt);
  return elapsed >= static_cast<std::uint64_t>(kCheckIntervalSeconds);
}

bool IsAcceptableFeed(const HttpResult& response) {
  if (response.status != kHttpOk || response.body.size() > kMaxFeedBytes) return false;
  const std::optional<JsonValue> root = ParseJson(response.body);
  return root && root->kind == JsonKind::Object;
}

} // namespace

UpdateCheck::UpdateCheck(Config config) : mConfig(std::move(config)) {
  // A relative folder would put the files into the host's working directory.
  if (!mConfig.folder.is_absolute()) mConfig.folder.clear();
  if (!mConfig.now) mConfig.now = CurrentUnixSeconds;
  if (!mConfig.fetch)
    mConfig.fetch = [](const std::string& address, std::stop_token stop) {
      return HttpGet(address, kFeedTimeoutSeconds, std::move(stop));
    };
  if (!mConfig.mayCheck) mConfig.mayCheck = [] { return true; };
  if (const char* feedUrl = std::getenv(kFeedUrlVariable); feedUrl && *feedUrl) mConfig.feedUrl = feedUrl;
  Refresh();
}

void UpdateCheck::Run(std::stop_token stop) {
  if (MarkerPresent() || !mConfig.mayCheck()) return;
  UpdateCache cache = ReadCache();
  const std::int64_t now = mConfig.now();
  if (!RequestDue(cache.checkedAt, now)) return;
  // Claim the slot before asking: a failed request must still hold every instance off for the interval,
  // and an instance that cannot record its request makes none.
  cache.checkedAt = now;
  if (!WriteCache(cache)) return;
  const HttpResult response = mConfig.fetch(mConfig.feedUrl, stop);
  if (!IsAcceptableFeed(response)) return;
  cache.feed = response.body;
  WriteCache(cache);
}

void UpdateCheck::Refresh() {
  const std::uint64_t ticket = ++mRefreshTickets;
  const bool enabled = !MarkerPresent();
  std::optional<UpdateInfo> info = enabled ? EvaluateFeed(ReadCache()) : std::nullopt;

  const std::lock_guard lock(mMutex);
  if (ticket < mPublishedTicket) return;
  mPublishedTicket = ticket;
  if (enabled != mEnabled || info != mInfo) ++mChangeCounter;
  mEnabled = enabled;
  mInfo = std::move(info);
}

bool UpdateCheck::IsEnabled() const {
  const std::lock_guard lock(mMutex);
  return mEnabled;
}

void UpdateCheck::SetEnabled(bool on) {
  if (HasFolder()) {
    const std::filesystem::path marker = mConfig.folder / kMarkerFileName;
    if (on) {
      std::error_code ignored;
      std::filesystem::remove(marker, ignored); // a file, or a folder only when it is empty
    } else {
      WriteFileAtomically(marker, kMarkerText);
    }
  }
  // Whatever the outcome above, the published switch follows the file system.
  Refresh();
}

std::int32_t UpdateCheck::ChangeCounter() const {
  const std::lock_guard lock(mMutex);
  return mChangeCounter;
}

std::optional<UpdateInfo> UpdateCheck::Info() const {
  const std::lock_guard lock(mMutex);
  return mInfo;
}

UpdateCache UpdateCheck::ReadCache() const {
  if (!HasFolder()) return {};
  const std::optional<std::string> text = ReadSmallFile(mConfig.folder / kCacheFileName);
  return text ? ParseCacheText(*text) : UpdateCache{};
}

bool UpdateCheck::WriteCache(const UpdateCache& cache) const {
  return HasFolder() && WriteFileAtomically(mConfig.folder / kCacheFileName, FormatCacheText(cache));
}

std::optional<UpdateInfo> UpdateCheck::EvaluateFeed(const UpdateCache& cache) const {
  return EvaluateFeedText(cache.feed, mConfig.productKey, mConfig.currentVersion);
}

bool UpdateCheck::MarkerPresent() const {
  if (!HasFolder()) return false;
  std::error_code error;
  // exists() follows links, so a link to nothing counts as absent; any query failure does too.
  return std::filesystem::exists(mConfig.folder / kMarkerFileName, error) && !error;
}

void RefreshUpdateCheck(UpdateCheck& check, std::stop_token stop) {
  check.Run(stop);
  if (!stop.stop_requested()) check.Refresh();
}

UpdateCheck::Config MakeUpdateCheckConfig(std::string productKey, std::string currentVersion) {
  UpdateCheck::Config config;
  config.productKey = std::move(productKey);
  config.currentVersion = std::move(currentVersion);
  config.folder = MakerDataFolder();
  config.feedUrl = std::string(kMakerSiteRoot) + std::string(kDefaultFeedPath);
  return config;
}

std::filesystem::path MakerDataFolder() {
  const std::filesystem::path dataHome = iplug::AppSupportPath();
  return dataHome.empty() ? dataHome : dataHome / kMakerFolderName;
}

std::int64_t CurrentUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace pelloquine::updates
