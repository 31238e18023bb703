// A scripted HTTP server on 127.0.0.1 with an ephemeral port that records every raw request it reads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelloquine::updates::test {

class LoopbackHttpServer {
public:
  enum class Script {
    Respond, // send the canned response and close
    Silent,  // read the request, then never answer
    Drip,    // send a response head with no length, then one body byte per drip interval, endlessly
  };

  // A complete response with Content-Length and "Connection: close"; `extraHeaders` end in CRLF each.
  static std::string Response(int status, const std::string& reason, const std::string& body,
                              const std::string& extraHeaders = "");

  explicit LoopbackHttpServer(std::string response);
  LoopbackHttpServer(Script script, std::chrono::milliseconds dripInterval = std::chrono::milliseconds(300));
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t Port() const { return mPort; }
  std::string Url(const std::string& path = "/feed.json") const;

  // Raw request heads in the order they arrived.
  std::vector<std::string> Requests() const;
  // Waits until `count` requests have arrived; false when `timeout` passes first.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
  void Serve();
  void Handle(int client);
  bool ReadRequestHead(int client, std::string& head);
  bool WaitReadable(int client, int timeoutMs); // false when the server is stopping
  void Drip(int client);

  Script mScript;
  std::string mResponse;
  std::chrono::milliseconds mDripInterval;
  int mListener = -1;
  int mWakePipe[2] = {-1, -1};
  std::uint16_t mPort = 0;

  mutable std::mutex mMutex;
  mutable std::condition_variable mRequestArrived;
  std::vector<std::string> mRequests;

  std::thread mThread;
};

// A loopback port that is bound but not listening, so connecting to it is refused.
class RefusingPort {
public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t Port() const { return mPort; }

private:
  int mSocket = -1;
  std::uint16_t mPort = 0;
};

} // namespace pelloquine::updates::test
