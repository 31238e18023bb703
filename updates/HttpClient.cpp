// The HTTP client on libcurl's multi interface, so a stop request can wake and abort a transfer.
#include "HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace pelloquine::updates {

namespace {

constexpr char kUserAgent[] = "Pelloquine plug-in";
constexpr char kAcceptHeader[] = "Accept: application/json";
// Resolving, connecting, sending and waiting for data may each take the full time-out; beyond that the
// request is abandoned, so a server dripping a byte now and then cannot hold it for hours.
constexpr long kPhasesPerRequest = 4;
constexpr std::size_t kMaxHostBytes = 255;
constexpr std::size_t kMaxPathBytes = 2047;
constexpr int kPollMilliseconds = 1000;
constexpr long kMaxTimeoutSeconds = 3600;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::size_t UrlPartLength(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK) return 0;
  const std::size_t length = std::char_traits<char>::length(value);
  curl_free(value);
  return length;
}

// Parses and checks the address; null when it is not a well-formed http or https address.
CURLU* ParseAddress(const std::string& address) {
  if (address.find('\0') != std::string::npos ||
      !(StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")))
    return nullptr;
  CURLU* url = curl_url();
  if (!url) return nullptr;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
      UrlPartLength(url, CURLUPART_HOST) > kMaxHostBytes || UrlPartLength(url, CURLUPART_PATH) > kMaxPathBytes) {
    curl_url_cleanup(url);
    return nullptr;
  }
  return url;
}

size_t AppendBody(char* data, size_t size, size_t count, void* userData) {
  auto& body = *static_cast<std::string*>(userData);
  const size_t bytes = size * count;
  if (body.size() + bytes > kMaxHttpBodyBytes) return 0; // anything but `bytes` makes curl abort the transfer
  body.append(data, bytes);
  return bytes;
}

// Owns the handles of one request and releases them in the order curl requires.
struct RequestHandles {
  CURLU* url = nullptr;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  bool added = false;

  ~RequestHandles() {
    if (added) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    if (url) curl_url_cleanup(url);
  }
};

void Configure(CURL* easy, const RequestHandles& handles, long timeoutSeconds, std::string& body) {
  curl_easy_setopt(easy, CURLOPT_CURLU, handles.url);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutSeconds * 1000);
  // A wait for response data: less than one byte per second over the time-out ends the request.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kPhasesPerRequest * timeoutSeconds * 1000);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxHttpBodyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
}

bool Perform(CURLM* multi, const std::stop_token& stop) {
  // curl_multi_wakeup may be called from any thread; it cuts the poll short when a stop arrives.
  const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
  for (;;) {
    if (stop.stop_requested()) return false;
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return false;
    if (running == 0) break;
    if (curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) return false;
  }
  int queued = 0;
  const CURLMsg* message = curl_multi_info_read(multi, &queued);
  return message && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
}

} // namespace

HttpResult HttpGet(const std::string& url, std::int32_t timeoutSeconds, std::stop_token stop) {
  const HttpResult failed;
  InitialiseCurlOnce();
  RequestHandles handles;
  handles.url = ParseAddress(url);
  if (!handles.url) return failed;

  handles.headers = curl_slist_append(nullptr, kAcceptHeader);
  handles.easy = curl_easy_init();
  handles.multi = curl_multi_init();
  if (!handles.headers || !handles.easy || !handles.multi) return failed;

  std::string body;
  // Zero would mean "no time-out" to curl, and the request must stay bounded.
  Configure(handles.easy, handles, std::clamp<long>(timeoutSeconds, 1, kMaxTimeoutSeconds), body);
  if (curl_multi_add_handle(handles.multi, handles.easy) != CURLM_OK) return failed;
  handles.added = true;
  if (!Perform(handles.multi, stop)) return failed;

  long status = 0;
  if (curl_easy_getinfo(handles.easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status <= 0) return failed;
  return HttpResult{static_cast<std::int32_t>(status), std::move(body)};
}

} // namespace pelloquine::updates
