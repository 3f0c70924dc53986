#include "ui/MemoryReserve.h"

#include <sys/mman.h>

#include <cstddef>

namespace ui {

namespace {

// Room for the box's window and its picture sent to the display, its icon and its fonts.
constexpr std::size_t kReserveSize = std::size_t{16} << 20;

}  // namespace

// Mapped with no access and no swap reserved, the room costs no memory, only address space; and
// unmapped when given back, every release returns all of it. (Taken from malloc, only the first
// release would: glibc then raises its threshold for mapping, the next 16 MiB come from the heap
// and stay there when freed, out of reach of what maps its own memory, such as a thread's stack
// or the window's picture.)
bool TMemoryReserve::Take() noexcept {
  if (block_ != nullptr) return true;
  void* const block =
      mmap(nullptr, kReserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  block_ = block == MAP_FAILED ? nullptr : block;
  return block_ != nullptr;
}

void TMemoryReserve::Release() noexcept {
  if (block_ != nullptr) munmap(block_, kReserveSize);
  block_ = nullptr;
}

TMemoryReserve& MemoryReserve() {
  static TMemoryReserve reserve;
  return reserve;
}

}  // namespace ui
