// The scripted loopback HTTP server of the update tests.
#include "LoopbackHttpServer.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelloquine::updates::test {

namespace {

// Runs a one-thread HTTP server on a loopback port, and holds ports that refuse connections. The
// main constructor binds, listens and opens the wake pipe before it starts the thread in Serve,
// which takes one client at a time: read the request head, store it, then answer as the script
// says. Stored heads are shared with the test's thread under mMutex, and mRequestArrived tells
// waiters about a new one. The server's polls also watch the wake pipe, so one byte from the
// destructor ends whichever wait is running.
int BoundLoopbackSocket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("cannot create a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below writes the chosen one back into
  // `address`.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, so the next round resumes at `sent`. MSG_NOSIGNAL
    // turns a client that hung up into an error here instead of a SIGPIPE that would end the test
    // process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::string LoopbackHttpServer::Response(int status, const std::string& reason, const std::string& body,
                                         const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

LoopbackHttpServer::LoopbackHttpServer(std::string response) : LoopbackHttpServer(Script::Respond) {
  mResponse = std::move(response);
}

LoopbackHttpServer::LoopbackHttpServer(Script script, std::chrono::milliseconds dripInterval)
    : mScript(script), mDripInterval(dripInterval) {
  mListener = BoundLoopbackSocket(mPort);
  if (::listen(mListener, 8) != 0 || ::pipe2(mWakePipe, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot listen on loopback");
  mThread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  const char stop = 's';
  // Nobody reads this byte, so the pipe stays readable: a poll inside Handle sees it, and so does
  // the next one in Serve.
  [[maybe_unused]] const ssize_t ignored = ::write(mWakePipe[1], &stop, 1);
  // The descriptors may close only after the join, because the thread polls them until it ends.
  mThread.join();
  ::close(mListener);
  ::close(mWakePipe[0]);
  ::close(mWakePipe[1]);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  const std::lock_guard lock(mMutex);
  return mRequests;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mMutex);
  // Counts all requests since the server started, so one that came before this call satisfies it
  // at once.
  return mRequestArrived.wait_for(lock, timeout, [&] { return mRequests.size() >= count; });
}

void LoopbackHttpServer::Serve() {
  while (WaitReadable(mListener, -1)) {
    const int client = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Handle(client);
    ::close(client);
  }
}

void LoopbackHttpServer::Handle(int client) {
  std::string head;
  if (!ReadRequestHead(client, head)) return;
  {
    // Recorded before the answer goes out, so a client that has its response also finds its
    // request in Requests().
    const std::lock_guard lock(mMutex);
    mRequests.push_back(head);
  }
  mRequestArrived.notify_all();

  switch (mScript) {
    case Script::Respond:
      SendAll(client, mResponse);
      break;
    case Script::Silent: {
      // Hold the connection until the client gives up or the server stops.
      char byte = 0;
      while (WaitReadable(client, -1) && ::recv(client, &byte, 1, 0) > 0) {
      }
      break;
    }
    case Script::Drip:
      Drip(client);
      break;
  }
}

bool LoopbackHttpServer::ReadRequestHead(int client, std::string& head) {
  char buffer[4096];
  // The blank line that ends the head may be split between two reads, so the whole text is
  // searched again each time.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (!WaitReadable(client, -1)) return false;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool LoopbackHttpServer::WaitReadable(int fd, int timeoutMs) {
  pollfd fds[2] = {{mWakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  // Looked at first, so stopping wins even when `fd` has data too.
  if (fds[0].revents != 0) return false;
  return ready >= 0;
}

void LoopbackHttpServer::Drip(int client) {
  if (!SendAll(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
  const int intervalMs = static_cast<int>(mDripInterval.count());
  for (;;) {
    pollfd fds[2] = {{mWakePipe[0], POLLIN, 0}, {client, POLLIN, 0}};
    // Only a poll that ran the full interval gives 0 and leads to another byte; any event on
    // either descriptor ends the drip.
    const int ready = ::poll(fds, 2, intervalMs);
    if (ready != 0) return; // stopping, or the client hung up
    if (!SendAll(client, "{")) return;
  }
}

RefusingPort::RefusingPort() { mSocket = BoundLoopbackSocket(mPort); }

// Until here the bound socket keeps the port taken, so nothing else can start listening on it.
RefusingPort::~RefusingPort() { ::close(mSocket); }

} // namespace pelloquine::updates::test
