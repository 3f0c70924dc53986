/*
 * Answers each size query with the value a test stored, or the normal constant while that value is
 * 0.
 */
#include "core/FileSizes.h"

#include <algorithm>
#include <atomic>

#include "core/LineSplit.h"

namespace core {

namespace {

std::atomic<std::size_t> testRead{0}, testMinPartBytes{0}, testPiece{0}, testMaxLine{0};

std::size_t SizeOr(const std::atomic<std::size_t>& set, std::size_t normal) {
  const std::size_t n = set.load(std::memory_order_relaxed);
  return n > 0 ? n : normal;
}

}  // namespace

std::size_t ReadSize() { return SizeOr(testRead, kReadSize); }

SplitSizes CurrentSplitSizes() {
  return {SizeOr(testMinPartBytes, kMinPartBytes), SizeOr(testPiece, kSplitPiece),
          SizeOr(testMaxLine, LineSplit::kMaxLine)};
}

namespace testing {

void SetFileSizes(const FileSizes& sizes) {
  // The cap means a test can lower this size but never raise it above kReadSize.
  testRead.store(std::min(sizes.read, kReadSize), std::memory_order_relaxed);
  testMinPartBytes.store(sizes.minPartBytes, std::memory_order_relaxed);
  // Adding 63 and clearing the low six bits rounds up: 100 becomes 128, while 0 stays 0 and keeps
  // the normal size.
  testPiece.store((sizes.piece + 63) & ~std::size_t{63}, std::memory_order_relaxed);
  testMaxLine.store(std::min(sizes.maxLine, LineSplit::kMaxLine), std::memory_order_relaxed);
}

}  // namespace testing

}  // namespace core
