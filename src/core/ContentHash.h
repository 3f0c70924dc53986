#pragma once
// A 64-bit hash of a stream of bytes, the same however the bytes are cut into pieces: a save
// hashes what it writes as it writes it, a later save hashes the file as it reads it back, and
// the two agree when the bytes do. Not cryptographic: it tells a changed file from the same
// one, as a file's own time stamp would where that is fine enough.
#include <cstddef>
#include <cstdint>

namespace core {

class ContentHash {
 public:
  void Add(const char* bytes, std::size_t n);
  std::uint64_t Value() const;

 private:
  void Stripe(const unsigned char* p);

  std::uint64_t lanes_[4] = {0x60EA27EEADC0B5D6u, 0xC2B2AE3D27D4EB4Fu, 0u, 0x61C8864E7A143579u};
  unsigned char pending_[32] = {};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace core
