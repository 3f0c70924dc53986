/*
 * Holds one atomic hook pointer for all threads, null until SetFaultHook stores one.
 */
#include "core/FaultInjection.h"

#include <atomic>

namespace core {

namespace detail {
std::atomic<FaultHook> faultHook{nullptr};
}  // namespace detail

void testing::SetFaultHook(FaultHook hook) {
  detail::faultHook.store(hook, std::memory_order_relaxed);
}

}  // namespace core
