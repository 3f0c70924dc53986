#pragma once
// The sizes the text files are read and split with, and the test hook that makes a small file
// read as a big one is (testing::SetFileSizes), so that tests and the fuzzer reach a big file's
// paths with small inputs.
#include <cstddef>

namespace core {

// Reading asks for this many bytes at a time, a quarter of its buffer, which stays in the
// second-level cache while its lines are taken out.
inline constexpr std::size_t kReadSize = std::size_t{1} << 18;
// A split reads its parts in pieces of this size, which stay in the second-level cache.
inline constexpr std::size_t kSplitPiece = std::size_t{1} << 18;
// A part is worth a thread of its own from this many bytes on.
inline constexpr std::size_t kMinPartBytes = std::size_t{2} << 20;

// The sizes in force: those above and LineSplit::kMaxLine, unless a test set others.
std::size_t ReadSize();
struct SplitSizes {
  std::size_t minPartBytes, piece, maxLine;
};
SplitSizes CurrentSplitSizes();

namespace testing {
// 0 keeps a size as it normally is.
struct FileSizes {
  std::size_t read = 0;          // the bytes a reading asks for at a time (normally 256 KiB)
  std::size_t minPartBytes = 0;  // a split's smallest part (normally 2 MiB)
  std::size_t piece = 0;         // a split's read, rounded up to 64 bytes (normally 256 KiB)
  std::size_t maxLine = 0;       // a split's longest line (normally and at most kMaxLine)
};
void SetFileSizes(const FileSizes& sizes);
}  // namespace testing

}  // namespace core
