// The HTTP client against scripted servers on loopback.
#include "HttpClient.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

namespace pelloquine::updates {
namespace {

using test::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The time bounds in the tests below are built around this one second; raising it means widening
// them.
constexpr std::int32_t kShortTimeoutSeconds = 1;

std::size_t CountOccurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
  return count;
}

TEST(HttpGet, ReturnsStatusAndBodyOfAPlainRequest) {
  LoopbackHttpServer server(
      LoopbackHttpServer::Response(200, "OK", R"({"a":1})", "Content-Type: application/json\r\n"));
  const HttpResult result = HttpGet(server.Url("/feed.json"), kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, R"({"a":1})");

  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(request.rfind("GET /feed.json HTTP/1.1\r\n", 0), 0u) << request;
  // The line breaks on both sides pin the whole header line, so a longer value would not match.
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nUser-Agent: Pelloquine plug-in\r\n"), std::string::npos) << request;
  // The colon keeps Accept-Encoding out of the count. A second Accept line, such as a library's
  // default, would make it 2.
  EXPECT_EQ(CountOccurrences(request, "\r\nAccept:"), 1u) << request;
  EXPECT_NE(request.find("\r\nAccept: application/json\r\n"), std::string::npos) << request;
  // Without this header the server is not invited to compress, so the body can be used as it
  // arrives.
  EXPECT_EQ(request.find("Accept-Encoding"), std::string::npos) << request;
}

TEST(HttpGet, ReturnsRedirectsWithoutFollowingThem) {
  LoopbackHttpServer server(
      LoopbackHttpServer::Response(301, "Moved Permanently", "moved", "Location: /elsewhere.json\r\n"));
  const HttpResult result = HttpGet(server.Url(), kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 301);
  EXPECT_EQ(result.body, "moved");
  // The Location is relative, so a followed redirect would come back to this server and be
  // counted.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpGet, ReturnsErrorStatusesWithTheirPage) {
  const std::string page = "<html><body>Not here</body></html>";
  LoopbackHttpServer server(LoopbackHttpServer::Response(404, "Not Found", page, "Content-Type: text/html\r\n"));
  const HttpResult result = HttpGet(server.Url(), kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(result.body, page);
}

TEST(HttpGet, NeitherStoresNorSendsCookies) {
  // The cookie's path covers the whole server, so a client that stored it would send it with the
  // second request.
  LoopbackHttpServer server(LoopbackHttpServer::Response(200, "OK", "{}", "Set-Cookie: session=abc; Path=/\r\n"));
  HttpGet(server.Url(), kShortTimeoutSeconds);
  HttpGet(server.Url(), kShortTimeoutSeconds);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].find("Cookie"), std::string::npos);
}

struct BodySizeCase {
  std::size_t bytes;
  bool withLength; // else the body ends when the server closes the connection
  bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter instead of
// its raw bytes.
void PrintTo(const BodySizeCase& c, std::ostream* out) {
  *out << c.bytes << (c.withLength ? " bytes with length" : " bytes to the end");
}

class HttpBodyCap : public testing::TestWithParam<BodySizeCase> {};

TEST_P(HttpBodyCap, AcceptsAtMost65536Bytes) {
  const BodySizeCase c = GetParam();
  const std::string body(c.bytes, 'x');
  LoopbackHttpServer server(c.withLength ? LoopbackHttpServer::Response(200, "OK", body)
                                         : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
  const HttpResult result = HttpGet(server.Url(), kShortTimeoutSeconds);
  // A body over the cap is a failed request, not a shortened one: 65537 bytes give status 0 and an
  // empty body although the server answered 200.
  EXPECT_EQ(result.status, c.accepted ? 200 : 0);
  EXPECT_EQ(result.body.size(), c.accepted ? c.bytes : 0u);
}

// The cap is tried at its last accepted and first refused size, both with a declared length and
// with an end known only when the connection closes.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpBodyCap,
                         testing::Values(BodySizeCase{0, true, true}, BodySizeCase{65536, true, true},
                                         BodySizeCase{65537, true, false}, BodySizeCase{65536, false, true},
                                         BodySizeCase{65537, false, false}, BodySizeCase{1000000, false, false}));

TEST(HttpGet, GivesUpOnAServerThatNeverAnswers) {
  LoopbackHttpServer server(LoopbackHttpServer::Script::Silent);
  const auto start = Clock::now();
  const HttpResult result = HttpGet(server.Url(), kShortTimeoutSeconds);
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.body.empty());
  // The lower bound catches a client that gives up early; 100 ms are left for timer tolerance.
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 4s);
}

TEST(HttpGet, AServerDrippingBytesCannotHoldTheRequestBeyondItsDeadline) {
  // Fast enough for every per-wait time-out, far too slow to finish.
  LoopbackHttpServer server(LoopbackHttpServer::Script::Drip, 200ms);
  const auto start = Clock::now();
  const HttpResult result = HttpGet(server.Url(), kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.body.empty());
  // With a byte sent well within each second, a limit on single waits would never fire, so
  // finishing in time needs a limit on the request as a whole.
  EXPECT_LT(Clock::now() - start, 7s);
}

TEST(HttpGet, AStopRequestAbortsATransferAtOnce) {
  LoopbackHttpServer server(LoopbackHttpServer::Script::Silent);
  std::stop_source stop;
  // The 8 second time-out is far above the limits below, so it cannot be what ends the request.
  // The async policy makes the call start on its own thread instead of waiting for get().
  auto request = std::async(std::launch::async, [&] { return HttpGet(server.Url(), 8, stop.get_token()); });
  // Waits until the request has reached the server, so the stop falls into a running transfer and
  // not before it.
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto stopped = Clock::now();
  stop.request_stop();
  ASSERT_EQ(request.wait_for(2s), std::future_status::ready);
  EXPECT_LT(Clock::now() - stopped, 1s);
  EXPECT_EQ(request.get().status, 0);
}

TEST(HttpGet, FailsAtOnceWhenTheConnectionIsRefused) {
  const test::RefusingPort port;
  const auto start = Clock::now();
  const HttpResult result = HttpGet("http://127.0.0.1:" + std::to_string(port.Port()) + "/feed.json", 8);
  EXPECT_EQ(result.status, 0);
  // Well under the 8 second time-out, which shows that the refusal itself ended the call.
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST(HttpGet, HttpsAddressesSpeakTls) {
  // A plain server never sees a readable request, and the handshake fails.
  LoopbackHttpServer server(LoopbackHttpServer::Response(200, "OK", "{}"));
  const HttpResult result = HttpGet("https://127.0.0.1:" + std::to_string(server.Port()) + "/", kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpGet, GoesThroughTheProxyOfTheEnvironment) {
  LoopbackHttpServer proxy(LoopbackHttpServer::Response(200, "OK", "{}"));
  setenv("http_proxy", proxy.Url("").c_str(), 1);
  // Names under .invalid never resolve, so a 200 can come only by way of the proxy.
  const HttpResult result = HttpGet("http://feed.invalid/updates.json", kShortTimeoutSeconds);
  // Removed before the first assertion: the environment belongs to the whole process, and an
  // ASSERT that leaves early would otherwise pass the proxy on to later tests.
  unsetenv("http_proxy");
  EXPECT_EQ(result.status, 200);
  ASSERT_EQ(proxy.Requests().size(), 1u);
  // A proxy is sent the full address in the request line, not just the path.
  EXPECT_EQ(proxy.Requests()[0].rfind("GET http://feed.invalid/updates.json HTTP/1.1\r\n", 0), 0u);
}

class HttpBadAddress : public testing::TestWithParam<std::string> {};

TEST_P(HttpBadAddress, FailsWithoutAnyRequest) {
  LoopbackHttpServer server(LoopbackHttpServer::Response(200, "OK", "{}"));
  std::string address = GetParam();
  // The real port is filled in so that a request sent in spite of the bad address would reach this
  // server and be noticed.
  if (const auto pos = address.find("PORT"); pos != std::string::npos)
    address.replace(pos, 4, std::to_string(server.Port()));
  const HttpResult result = HttpGet(address, kShortTimeoutSeconds);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.body.empty());
  // Waits briefly instead of looking once, since a request could still be on its way when HttpGet
  // returns.
  EXPECT_FALSE(server.WaitForRequests(1, 100ms));
}

// The explicit length of 25 keeps the NUL and the "b" after it; without it the string would end at
// "/a" and be a valid address. The last two cases are about length alone: a host name of 256
// characters, and a path of 2048 counting its slash.
INSTANTIATE_TEST_SUITE_P(Addresses, HttpBadAddress,
                         testing::Values("", "127.0.0.1:PORT/feed.json", "ftp://127.0.0.1:PORT/feed.json",
                                         "file:///etc/passwd", "http://", "http://127.0.0.1:PORT/a b",
                                         "http://[127.0.0.1:PORT/", "gopher://127.0.0.1:PORT/",
                                         std::string("http://127.0.0.1:PORT/a\0b", 25),
                                         "http://" + std::string(256, 'a') + "/",
                                         "http://127.0.0.1:PORT/" + std::string(2047, 'a')));

} // namespace
} // namespace pelloquine::updates
