#pragma once
// Marks for AddressSanitizer of the bytes a store holds but no cell uses (garbage, and the free
// end of a chunk), as a slab allocator poisons its free slots: a read through a view that went
// stale when its text was dropped or moved then fails in the sanitizer build. Nothing in other
// builds.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROKAT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PROKAT_ASAN 1
#endif

#if defined(PROKAT_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace core {

inline void MarkUnused([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(PROKAT_ASAN)
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void MarkUsed([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(PROKAT_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace core
