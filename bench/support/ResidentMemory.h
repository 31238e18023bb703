// The resident memory of the benchmark's own process, for the memory figures.
#pragma once

#include <fstream>
#include <string>

namespace qm::bench {

// One line of /proc/self/status in bytes: "VmRSS:" all resident memory, "RssAnon:" the process's own pages,
// "RssFile:" mapped files such as the libraries' code, which other users of them share.
inline double ResidentBytes(const std::string& field = "VmRSS:") {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      double kib = 0.0;
      status >> kib;
      return kib * 1024.0;
    }
    status.ignore(4096, '\n');
  }
  return 0.0;
}

} // namespace qm::bench
