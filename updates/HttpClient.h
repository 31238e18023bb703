// One blocking HTTP or HTTPS GET with fixed, conservative settings, for the update feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

namespace pelloquine::updates {

inline constexpr std::size_t kMaxHttpBodyBytes = 65536;

struct HttpResult {
  std::int32_t status = 0; // the server's status code; 0 when no complete response was read
  std::string body;        // the whole body, at most kMaxHttpBodyBytes; empty whenever status is 0
};

// GETs an http:// or https:// address (anything else fails before any network activity).
// Redirects are returned, not followed; no cookies; certificates always checked; the usual proxy
// environment variables apply. Connecting and every wait for data are each bounded by
// `timeoutSeconds`, the whole request by a few times that, and a stop request aborts it at once.
// Thread-safe: every call has its own handles.
HttpResult HttpGet(const std::string& url, std::int32_t timeoutSeconds, std::stop_token stop = {});

} // namespace pelloquine::updates
