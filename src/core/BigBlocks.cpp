#include "core/BigBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/MemoryMarks.h"
#include "core/SystemCalls.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<long> blocksAllowed{-1};  // negative: no limit
std::atomic<long> blocksRefused{0};

// What testing::RefuseBlocksAfter asks: one load where no test set a limit.
bool Refused() {
  if (blocksAllowed.load(std::memory_order_relaxed) < 0) return false;
  if (blocksAllowed.fetch_sub(1) > 0) return false;
  blocksAllowed.store(0);
  ++blocksRefused;
  return true;
}

bool Mapped(std::size_t size) { return size >= kBigBlockBytes; }

#if defined(__linux__)

// Anonymous memory comes zero-filled. Mapped one huge page larger than size, then trimmed to a
// huge-page boundary, so that the kernel can back it with huge pages (asked for with madvise
// where the block is touched at random, and refused where it is filled in order, so that a
// system that gives huge pages unasked keeps to the small ones there).
char* Map(std::size_t size, std::size_t asked, Touch touch) {
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t tail = aligned + size;
  if (start + size + kHugePage > tail)
    ::munmap(reinterpret_cast<void*>(tail), start + size + kHugePage - tail);
  void* block = reinterpret_cast<void*>(aligned);
  // The huge pages end where the last whole one in the bytes asked for does: past it a huge
  // page would be resident whole for the few bytes used of it, so small pages are asked there.
  const std::size_t huge = touch == Touch::Scattered ? asked / kHugePage * kHugePage : 0;
  if (huge > 0) (void)::madvise(block, huge, MADV_HUGEPAGE);
  (void)::madvise(static_cast<char*>(block) + huge, size - huge, MADV_NOHUGEPAGE);
  return static_cast<char*>(block);
}

void Unmap(char* block, std::size_t size) noexcept { ::munmap(block, size); }

void Populate(char* p, std::size_t n) noexcept {
#if defined(MADV_POPULATE_WRITE)
  const auto page = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{4095};
  (void)::madvise(reinterpret_cast<void*>(page), reinterpret_cast<std::uintptr_t>(p) + n - page,
                  MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

void Unneeded(char* p, std::size_t n) noexcept { (void)::madvise(p, n, MADV_DONTNEED); }

#else

// Whole pages from the system, zero-filled, with no huge pages asked for.
char* Map(std::size_t size, std::size_t, Touch) {
  void* block = sys::MapMemory(size);
  if (!block) throw std::bad_alloc();
  return static_cast<char*>(block);
}

void Unmap(char* block, std::size_t size) noexcept { sys::UnmapMemory(block, size); }

void Populate(char*, std::size_t) noexcept {}

void Unneeded(char*, std::size_t) noexcept {}

#endif

}  // namespace

std::size_t BigBlockSize(std::size_t size) {
  size = std::max<std::size_t>(size, 1);
  return Mapped(size) ? (size + kHugePage - 1) / kHugePage * kHugePage : size;
}

BigBlock::BigBlock(std::size_t size, Touch touch) : size_(std::max<std::size_t>(size, 1)) {
  if (Refused()) throw std::bad_alloc();
  if (Mapped(size_)) {
    data_ = Map(BigBlockSize(size_), size_, touch);
  } else {
    data_ = static_cast<char*>(std::calloc(size_, 1));
    if (!data_) throw std::bad_alloc();
  }
}

void MakePages(char* p, std::size_t n) noexcept {
  if (n > 0) Populate(p, n);
}

void DropPages(BigBlock& block) noexcept {
  if (block.data() && Mapped(block.size())) Unneeded(block.data(), block.capacity());
}

void BigBlock::Free() noexcept {
  if (!data_) return;
  MarkUsed(data_, BigBlockSize(size_));  // what an owner marked unused goes back as plain memory
  if (Mapped(size_))
    Unmap(data_, BigBlockSize(size_));
  else
    std::free(data_);
  data_ = nullptr;
}

namespace testing {
void RefuseBlocksAfter(long n) {
  blocksRefused = 0;
  blocksAllowed = n < 0 ? -1 : n;
}
long RefusedBlocks() { return blocksRefused.load(); }
}  // namespace testing

}  // namespace core
