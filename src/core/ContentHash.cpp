/*
 * Hashes in two levels: bytes enter a stream for the current 1 MiB chunk, and each full chunk's
 * 64-bit value enters a second stream, whose value is the result. A stream mixes 32-byte stripes
 * into four lanes and holds back what does not fill one, so the cuts between calls leave no trace.
 */
#include "core/ContentHash.h"

#include <bit>
#include <cstring>

namespace core {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9u;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5u;

// Copied because p may be unaligned; the word takes the machine's byte order, and so does the
// hash.
std::uint64_t Word(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kP2, 31) * kP1;
}

std::uint64_t Merge(std::uint64_t h, std::uint64_t lane) {
  return (h ^ Round(0, lane)) * kP1 + kP4;
}

}  // namespace

void ContentHash::Stream::Stripe(const unsigned char* p) {
  for (int k = 0; k < 4; ++k) lanes_[k] = Round(lanes_[k], Word(p + 8 * k));
}

// Between calls fewer than 32 bytes are pending: with 20 held and 50 added, 12 complete a stripe,
// 32 make another and 6 wait.
void ContentHash::Stream::Add(const unsigned char* p, std::size_t n) {
  total_ += n;
  if (pendingSize_ > 0) {
    const std::size_t take = n < 32 - pendingSize_ ? n : 32 - pendingSize_;
    std::memcpy(pending_ + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    // Going on would reset pendingSize_ and lose the bytes held.
    if (pendingSize_ < 32) return;
    Stripe(pending_);
    pendingSize_ = 0;
  }
  for (; n >= 32; p += 32, n -= 32) Stripe(p);
  std::memcpy(pending_, p, n);
  pendingSize_ = n;
}

std::uint64_t ContentHash::Stream::Value() const {
  std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                    std::rotl(lanes_[3], 18);
  for (const std::uint64_t lane : lanes_) h = Merge(h, lane);
  h += total_;
  std::size_t i = 0;
  // A tail of 13 bytes goes in as one word, then five single bytes.
  for (; i + 8 <= pendingSize_; i += 8)
    h = std::rotl(h ^ Round(0, Word(pending_ + i)), 27) * kP1 + kP4;
  for (; i < pendingSize_; ++i) h = std::rotl(h ^ (pending_[i] * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

void ContentHash::Add(const char* bytes, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  while (n > 0) {
    const std::size_t take = n < kChunk - inChunk_ ? n : kChunk - inChunk_;
    chunk_.Add(p, take);
    inChunk_ += take;
    p += take;
    n -= take;
    // Closed as soon as it is full, so input ending on a chunk boundary adds no empty chunk.
    if (inChunk_ == kChunk) {
      AddChunk(chunk_.Value());
      chunk_ = {};
      inChunk_ = 0;
    }
  }
}

std::uint64_t ContentHash::ChunkValue(const char* bytes) {
  Stream s;
  s.Add(reinterpret_cast<const unsigned char*>(bytes), kChunk);
  return s.Value();
}

void ContentHash::AddChunk(std::uint64_t value) {
  unsigned char word[8];
  std::memcpy(word, &value, sizeof word);
  chunks_.Add(word, sizeof word);
}

std::uint64_t ContentHash::Value() const {
  if (inChunk_ == 0) return chunks_.Value();
  // Works on a copy, so that Add can continue the unfinished chunk afterwards.
  ContentHash all = *this;
  all.AddChunk(chunk_.Value());  // the last chunk, short
  return all.chunks_.Value();
}

}  // namespace core
