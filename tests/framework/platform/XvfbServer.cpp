// Xvfb with -displayfd: the server chooses a free display and writes its number to a pipe.
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace iplug::test {

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fdText = std::to_string(fds[1]);
  // -terminate: the server ends with its last client, so a test that dies leaves no server behind.
  std::vector<std::string> args{"Xvfb",         "-displayfd", fdText, "-screen",   "0",
                                "1280x1024x24", "-nolisten",  "tcp",  "-terminate"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Its output is not ours, and it must not hold the test's output pipe open.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool started = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (!started) {
    mPid = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  while (poll(&readable, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) return;
  mDisplay = ":" + number;
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
}

} // namespace iplug::test
