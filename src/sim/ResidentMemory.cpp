/*
 * Takes the process's memory use from /proc afresh on each call, keeping nothing between calls.
 */
#include "sim/ResidentMemory.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace cw {

std::int64_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%lld %lld", &size, &resident);
  std::fclose(f);
  // The second statm field counts pages, so 2560 resident pages of 4096 bytes give 10485760.
  return got == 2 ? resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

std::int64_t PeakResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) std::sscanf(line + 6, "%lld", &kb);
  std::fclose(f);
  // Stays 0 when no VmHWM line was found.
  return kb * 1024;
}

}  // namespace cw
