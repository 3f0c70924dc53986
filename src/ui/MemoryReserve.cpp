#include "ui/MemoryReserve.h"

#include "core/SystemCalls.h"

namespace ui {

namespace {

// Room for the box's window and its picture sent to the display, its icon and its fonts.
constexpr std::size_t kReserveSize = std::size_t{16} << 20;

// Mapped with no access, the room costs no memory, only what the system's limit counts
// (core::sys::MapRoom); and unmapped when given back, every release returns all of it. (Taken
// from malloc, only the first release would: glibc then raises its threshold for mapping, the
// next 16 MiB come from the heap and stay there when freed, out of reach of what maps its own
// memory, such as a thread's stack or the window's picture.)
void* MapRoom(std::size_t size) noexcept { return core::sys::MapRoom(size); }
void UnmapRoom(void* room, std::size_t size) noexcept { core::sys::UnmapMemory(room, size); }

}  // namespace

bool TMemoryReserve::Take() noexcept {
  if (block_ == nullptr) block_ = MapRoom(kReserveSize);
  return block_ != nullptr;
}

void TMemoryReserve::Release() noexcept {
  if (block_ != nullptr) UnmapRoom(block_, kReserveSize);
  block_ = nullptr;
}

TMemoryReserve& MemoryReserve() {
  static TMemoryReserve reserve;
  return reserve;
}

bool AddressSpaceFor(std::size_t size) noexcept {
  void* const room = MapRoom(size);
  if (room == nullptr) return false;
  UnmapRoom(room, size);
  return true;
}

}  // namespace ui
