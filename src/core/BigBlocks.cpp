#include "core/BigBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/MemoryMarks.h"
#include "core/SystemCalls.h"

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

// Anonymous memory comes zero-filled. Mapped from a huge-page boundary, so that the system can
// back it with huge pages (asked for where the block is touched at random, and refused where it
// is filled in order, so that a system that gives huge pages unasked keeps to the small ones
// there).
char* Map(std::size_t size, std::size_t asked, Touch touch) {
  void* block = sys::MapAligned(size, kHugePage);
  if (!block) throw std::bad_alloc();
  // The huge pages end where the last whole one in the bytes asked for does: past it a huge
  // page would be resident whole for the few bytes used of it, so small pages are asked there.
  const std::size_t huge = touch == Touch::Scattered ? asked / kHugePage * kHugePage : 0;
  if (huge > 0) sys::AdviseHugePages(block, huge, true);
  sys::AdviseHugePages(static_cast<char*>(block) + huge, size - huge, false);
  return static_cast<char*>(block);
}

void Unmap(char* block, std::size_t size) noexcept { sys::UnmapMemory(block, size); }

void Populate(char* p, std::size_t n) noexcept { sys::MakePagesNow(p, n); }

void Unneeded(char* p, std::size_t n) noexcept { sys::GiveBackPages(p, n); }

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
