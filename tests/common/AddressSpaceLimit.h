#pragma once
// Memory that runs out, for a test in a child process: its address space limited to a little
// above what it maps already, so that the next big step (a thread's stack, a window's picture)
// fails as it would on a machine out of memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

// Limits the process's address space to what it maps now plus room bytes; false where the
// limit cannot be set.
inline bool LimitAddressSpaceToUsePlus(std::size_t room) {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{size + room, size + room};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
