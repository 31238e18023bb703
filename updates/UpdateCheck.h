// Learns from the maker's feed, at most once every 600 seconds per user, whether a newer version exists.
#pragma once

#include "HttpClient.h"
#include "UpdateFeed.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace pelloquine::updates {

// Instances share nothing but two files in the maker's folder: the cache updates.json, which spaces the
// requests of every instance, and the marker updates-off, whose presence switches all checks off.
class UpdateCheck {
public:
  struct Config {
    std::string productKey;       // the product's key in the feed
    std::string currentVersion;   // the running version
    std::filesystem::path folder; // the maker's shared data folder; empty (or relative) = none, no cache
    std::string feedUrl;          // PELLOQUINE_UPDATES_URL replaces it when set and not empty
    // Left empty, each of these takes its default: CurrentUnixSeconds; HttpGet with an 8-second
    // time-out; always true.
    std::function<std::int64_t()> now;
    std::function<HttpResult(const std::string& address, std::stop_token stop)> fetch;
    std::function<bool()> mayCheck;
  };

  // Reads the marker and the cache once; never touches the network.
  explicit UpdateCheck(Config config);

  // Worker thread: claims the shared slot and requests the feed when 600 seconds have passed since the
  // last request of any instance. A stop request aborts the fetch.
  void Run(std::stop_token stop = {});
  // Any thread: re-reads the marker and the cache and publishes the switch and the announcement.
  void Refresh();

  // UI thread (settings menu).
  bool IsEnabled() const;
  void SetEnabled(bool on);

  // UI thread (update notice): the counter rises whenever the switch or the announcement changes.
  std::int32_t ChangeCounter() const;
  std::optional<UpdateInfo> Info() const;

  UpdateCache ReadCache() const;
  bool WriteCache(const UpdateCache& cache) const;
  std::optional<UpdateInfo> EvaluateFeed(const UpdateCache& cache) const;

  const std::string& FeedUrl() const { return mConfig.feedUrl; }

private:
  bool HasFolder() const { return !mConfig.folder.empty(); }
  bool MarkerPresent() const;

  Config mConfig; // fixed once the constructor returns, read without the lock

  // Taken before a refresh reads the files, so a refresh that read an older state never overwrites
  // the publication of one that read a newer state (a SetEnabled from the menu, say).
  std::atomic<std::uint64_t> mRefreshTickets{0};

  mutable std::mutex mMutex; // guards the four members below, never held during file or network access
  std::uint64_t mPublishedTicket = 0;
  std::optional<UpdateInfo> mInfo;
  bool mEnabled = true;
  std::int32_t mChangeCounter = 0;
};

// One pass of the worker: Run, then Refresh unless a stop was requested.
void RefreshUpdateCheck(UpdateCheck& check, std::stop_token stop = {});

// The configuration a plug-in passes: the maker's folder and feed address, default functions.
UpdateCheck::Config MakeUpdateCheckConfig(std::string productKey, std::string currentVersion);

// <data home>/Pelloquine, the data home being $XDG_DATA_HOME, else $HOME/.local/share, when that is an
// absolute path; otherwise empty.
std::filesystem::path MakerDataFolder();

// The system clock in whole seconds since 1970-01-01 00:00 UTC.
std::int64_t CurrentUnixSeconds();

} // namespace pelloquine::updates
