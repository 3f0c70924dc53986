#pragma once
// A 64-bit hash of a stream of bytes, the same however the bytes are cut into pieces: a save
// hashes what it writes as it writes it, a later save hashes the file as it reads it back, and
// the two agree when the bytes do. Not cryptographic: it tells a changed file from the same
// one, as a file's own time stamp would where that is fine enough.
//
// The stream is hashed in chunks of kChunk bytes, each on its own, and then the chunks' values
// in order: the chunks of a big file may be hashed on several threads at once (ChunkValue,
// AddChunk) and give the same value as Add.
#include <cstddef>
#include <cstdint>

namespace core {

class ContentHash {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  void Add(const char* bytes, std::size_t n);
  std::uint64_t Value() const;
  // What a whole chunk of kChunk bytes adds, worked out on its own.
  static std::uint64_t ChunkValue(const char* bytes);
  // Adds a whole chunk by the value ChunkValue gave it; only where a chunk begins.
  void AddChunk(std::uint64_t value);

 private:
  // The hash of a plain stream of bytes.
  class Stream {
   public:
    void Add(const unsigned char* p, std::size_t n);
    std::uint64_t Value() const;

   private:
    void Stripe(const unsigned char* p);

    std::uint64_t lanes_[4] = {0x60EA27EEADC0B5D6u, 0xC2B2AE3D27D4EB4Fu, 0u, 0x61C8864E7A143579u};
    unsigned char pending_[32] = {};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
  };

  Stream chunk_;             // the chunk under way
  std::size_t inChunk_ = 0;  // its bytes so far
  Stream chunks_;            // the values of the chunks done, 8 bytes each
};

}  // namespace core
