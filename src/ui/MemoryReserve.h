#pragma once
// Address space set aside for reporting that memory ran out: where it is limited (ulimit -v,
// prlimit --as), a failed allocation can leave too little for the error box's window, text and
// icon. The reserve is given back just before the box and taken again once it is closed.
#include <cstddef>

namespace ui {

class TMemoryReserve {
 public:
  // Sets the room aside (16 MiB) unless it is already; false when there is no such room left,
  // which then stays free for the program's own work until a later call can take it.
  bool Take() noexcept;
  // Gives the room back, all of it, whenever it was taken (a no-op when it is not held).
  void Release() noexcept;
  bool Held() const noexcept { return block_ != nullptr; }

 private:
  void* block_ = nullptr;
};

// The process's reserve.
TMemoryReserve& MemoryReserve();

// Whether that much more address space can be had now (it is not kept).
bool AddressSpaceFor(std::size_t size) noexcept;

}  // namespace ui
