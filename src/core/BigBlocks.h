#pragma once
// Memory for the big tables (the grid's cells): zero-filled blocks that the system backs with
// huge pages where it can. A register of a million rentals touches some 100 MB at start-up; in
// 4 KiB pages that is 25,000 page faults, which cost more than reading the file.
#include <cstddef>

namespace core {

// The size a block of at least size bytes is given (a whole number of huge pages).
std::size_t BigBlockSize(std::size_t size);
// A zero-filled block of BigBlockSize(size) bytes; throws std::bad_alloc.
void* AllocateBigBlock(std::size_t size);
// Gives back a block from AllocateBigBlock with the same size; nullptr does nothing.
void FreeBigBlock(void* block, std::size_t size) noexcept;

}  // namespace core
