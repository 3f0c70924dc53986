#pragma once
// The fault hook's say over a call of the system-call seam (FaultInjection.h), shared by its
// POSIX and its Win32 back end and included by those alone.
#include <atomic>
#include <cerrno>

#include "core/FaultInjection.h"

namespace core {

namespace detail {
extern std::atomic<FaultHook> faultHook;
}  // namespace detail

namespace sys {

// The errno value the hook fails the call with, or 0 to let it run.
inline int Injected(SysCall call) {
  const FaultHook hook = detail::faultHook.load(std::memory_order_relaxed);
  return hook ? hook(call) : 0;
}

}  // namespace sys
}  // namespace core

// Opens a seam call: returns -1 with errno set when the hook fails it.
#define PROKAT_INJECT(call)                        \
  if (const int e = ::core::sys::Injected(call)) { \
    errno = e;                                     \
    return -1;                                     \
  }
