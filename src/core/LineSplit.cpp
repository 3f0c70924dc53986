#include "core/LineSplit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/ByteMask.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// As many parts as cores: most of a first load's time is the kernel clearing the fresh pages
// the parts read into, and each part's thread clears its own.
constexpr int kMaxSplitParts = kMaxParts;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

std::uint64_t LowBits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// What one part of the file holds, found as it is read. What depends on the bytes of the
// parts beside it (the line that crosses into it, a CR at its end, a CR before a LF at its
// first byte) is left for Of to settle once all are read.
struct PartScan {
  bool plain = false;            // read whole, and no byte treated specially inside it
  std::uint64_t lineBreaks = 0;  // LF bytes
  std::uint64_t crlf = 0;        // LF bytes after a CR, but for one at the part's first byte
  std::uint64_t firstLf = kNone;
  std::uint64_t lastStart = kNone;  // the last line start the part holds (after its last LF)
  bool crAtEnd = false;             // its last byte is a CR
  bool lfAtStart = false;           // its first byte is a LF
  bool longLine = false;            // a line that starts and ends in it is longer than allowed
};

class MarkWriter {
 public:
  MarkWriter(std::vector<BigBlock>& blocks, std::size_t bits)
      : blocks_(blocks), size_(std::size_t{1} << bits) {}
  LineSplit::Mark& Add() {
    if (used_ == size_ || blocks_.empty()) {
      blocks_.emplace_back(size_ * sizeof(LineSplit::Mark), Touch::InOrder);
      used_ = 0;
    }
    return reinterpret_cast<LineSplit::Mark*>(blocks_.back().data())[used_++];
  }

 private:
  std::vector<BigBlock>& blocks_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace

// Reads bytes [from, to) of the file into data + from, piece bytes at a time, and scans each
// piece while it is in the cache: every line break once, the marks of the part's possible row
// starts (every group-th line start it holds, counted from its first), and the checks. The
// first part holds the file's first line start too.
static PartScan ScanPart(int fd, char* data, bool first, std::uint64_t from, std::uint64_t to,
                         std::size_t piece, int group, std::size_t maxLine,
                         std::vector<BigBlock>& marks, std::size_t markBits) {
  PartScan scan;
  MarkWriter writer(marks, markBits);
  LineSplit::Mark* mark = nullptr;
  std::uint64_t markAt = 0;
  // The line the next LF ends starts here (kNone: in a part before).
  std::uint64_t lineStart = kNone;
  // Lines since the last mark; group means the next line start is a mark.
  int phase = group;
  if (first) {  // the file's first line starts here
    lineStart = 0;
    mark = &writer.Add();
    *mark = {0, {0, 0, 0, 0}};
    markAt = 0;
    phase = 1;
  }
  bool pendingCr = false;
  // The part's pages made at once, on its own thread: one call instead of a fault a page.
  MakePages(data + from, static_cast<std::size_t>(to - from));
  for (std::uint64_t offset = from; offset < to; offset += piece) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece, to - offset));
    if (sys::Pread(fd, data + offset, n, offset) != static_cast<ssize_t>(n)) return scan;
    for (std::size_t j = 0; j < n; j += 64) {
      const char* const p = data + offset + j;
      // The bytes past n lie in the next piece or the padding, not yet written: zero here.
      char tail[64];
      const char* block = p;
      const std::size_t inBlock = std::min<std::size_t>(64, n - j);
      if (inBlock < 64) {
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, p, inBlock);
        block = tail;
      }
      const std::uint64_t mine = LowBits(inBlock);
      const std::uint64_t lf = ByteMask<'\n'>(block) & mine;
      const std::uint64_t cr = ByteMask<'\r'>(block) & mine;
      if ((ByteMask<kCtrlZ>(block) & mine) != 0) return scan;
      // Every CR must be followed by a LF: in this block, or first in the next.
      if (pendingCr && (lf & 1) == 0) return scan;
      if (((cr << 1) & ~lf) != 0) return scan;
      pendingCr = (cr >> (inBlock - 1) & 1) != 0;
      const std::uint64_t base = offset + j;
      for (std::uint64_t bits = lf; bits != 0; bits &= bits - 1) {
        const std::uint64_t q = base + static_cast<std::uint64_t>(std::countr_zero(bits));
        ++scan.lineBreaks;
        const bool crBefore = q > from && data[q - 1] == '\r';
        if (q == from) scan.lfAtStart = true;
        if (crBefore) ++scan.crlf;
        if (lineStart == kNone) {
          scan.firstLf = q;
        } else if (q - lineStart - (crBefore ? 1 : 0) > maxLine) {
          scan.longLine = true;
        }
        lineStart = q + 1;
        if (phase == group) phase = 0;
        if (phase == 0) {
          mark = &writer.Add();
          *mark = {static_cast<std::uint32_t>(lineStart - from), {0, 0, 0, 0}};
          markAt = lineStart;
        } else if (phase <= 4) {
          mark->next[phase - 1] =
              static_cast<std::uint16_t>(std::min<std::uint64_t>(lineStart - markAt, 0xFFFF));
        }
        ++phase;
      }
    }
  }
  scan.crAtEnd = pendingCr;
  scan.lastStart = lineStart;
  scan.plain = true;
  return scan;
}

namespace {

// The whole file's counts once every part is read, with what crosses from one part into the
// next settled: a CR at a part's end must meet the LF that starts the next, a LF at a part's
// first byte may end a CR LF, and a line may run over parts. starts holds the parts' first
// bytes and the file's size.
struct FileCounts {
  bool plain = false;  // split as the line-by-line reading would read it
  std::uint64_t lineBreaks = 0, crlf = 0;
  bool longLine = false;
};
FileCounts Settle(const std::vector<PartScan>& scans, const std::vector<std::uint64_t>& starts,
                  const char* data, std::size_t maxLine) {
  FileCounts counts;
  const std::uint64_t size = starts.back();
  std::uint64_t open = 0;  // where the line not yet ended starts
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const PartScan& scan = scans[k];
    if (!scan.plain) return {};
    const std::uint64_t end = starts[k + 1];
    if (scan.crAtEnd && (end == size || data[end] != '\n')) return {};
    counts.lineBreaks += scan.lineBreaks;
    counts.crlf += scan.crlf;
    const std::uint64_t start = starts[k];
    if (scan.lfAtStart && start > 0 && data[start - 1] == '\r') ++counts.crlf;
    counts.longLine = counts.longLine || scan.longLine;
    if (scan.firstLf != kNone) {
      const std::uint64_t q = scan.firstLf;
      const bool cr = q > 0 && data[q - 1] == '\r';
      if (k > 0 && q - open - (cr ? 1 : 0) > maxLine) counts.longLine = true;
    }
    if (scan.lastStart != kNone) open = scan.lastStart;
  }
  if (open < size && size - open > maxLine) counts.longLine = true;  // the last, without a LF
  counts.plain = true;
  return counts;
}

}  // namespace

LineSplit LineSplit::Of(int fd, int group) {
  LineSplit split;
  if (group < 1) return split;
  struct stat st;
  if (sys::FstatHint(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return split;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const SplitSizes sizes = CurrentSplitSizes();
  const int parts =
      std::min(PartsFor(static_cast<std::size_t>(size), sizes.minPartBytes), kMaxSplitParts);
  // A mark holds its place in a part in 32 bits.
  if (parts < 2 || size / static_cast<std::uint64_t>(parts) >= (std::uint64_t{1} << 31))
    return split;
  auto text = std::make_shared<Text>();
  try {
    text->block = BigBlock(static_cast<std::size_t>(size) + Text::Padding(group), Touch::InOrder);
  } catch (const std::bad_alloc&) {
    return split;  // the line-by-line reading needs less
  }
  text->size = size;
  char* const data = text->block.data();
  std::vector<std::uint64_t> starts(static_cast<std::size_t>(parts) + 1);
  for (int k = 0; k <= parts; ++k)
    starts[static_cast<std::size_t>(k)] =
        k == parts ? size
                   : std::min(size, size / static_cast<std::uint64_t>(parts) *
                                            static_cast<std::uint64_t>(k) &
                                        ~std::uint64_t{63});
  std::vector<PartScan> scans(static_cast<std::size_t>(parts));
  std::vector<Part> out(static_cast<std::size_t>(parts));
  // Marks in blocks of 2^16, or of fewer for small parts (tests split files of a few bytes).
  const std::size_t markBits = std::min<std::size_t>(
      kMarkBits, static_cast<std::size_t>(std::bit_width(size / static_cast<std::uint64_t>(parts) /
                                                         static_cast<std::uint64_t>(group)) +
                                          1));
  try {
    RunParts(parts, [&](int k) {
      const auto i = static_cast<std::size_t>(k);
      out[i].markBits = markBits;
      scans[i] = ScanPart(fd, data, k == 0, starts[i], starts[i + 1], sizes.piece, group,
                          sizes.maxLine, out[i].marks, markBits);
    });
  } catch (const std::bad_alloc&) {
    return split;
  }
  const FileCounts counts = Settle(scans, starts, data, sizes.maxLine);
  if (!counts.plain) return split;
  const std::uint64_t lineBreaks = counts.lineBreaks, crlf = counts.crlf;
  const bool longLine = counts.longLine;
  const std::uint64_t lines = lineBreaks + (data[size - 1] != '\n' ? 1 : 0);
  const auto g = static_cast<std::uint64_t>(group);
  std::memset(data + size, '\n', static_cast<std::size_t>(group));
  text->crlf = crlf == lineBreaks;
  split.size_ = size;
  split.group_ = group;
  split.rows_ = static_cast<std::size_t>((lines + g - 1) / g);
  split.textBytes_ = size - lineBreaks - crlf;
  split.longLine_ = longLine;
  std::uint64_t before = 0;  // line breaks before the part
  for (int k = 0; k < parts; ++k) {
    Part& part = out[static_cast<std::size_t>(k)];
    part.start = starts[static_cast<std::size_t>(k)];
    part.firstLine = k == 0 ? 0 : before + 1;
    part.firstRow = static_cast<std::size_t>(
        std::min<std::uint64_t>((part.firstLine + g - 1) / g, split.rows_));
    before += scans[static_cast<std::size_t>(k)].lineBreaks;
  }
  split.parts_ = std::move(out);
  split.text_ = std::move(text);
  return split;
}

void LineSplit::DropMarks() noexcept {
  if (parts_.size() < 2) return;
  try {
    RunParts(Parts(), [this](int k) {
      for (BigBlock& block : parts_[static_cast<std::size_t>(k)].marks) DropPages(block);
    });
  } catch (...) {
    // Then each block's pages go with the block, one block after another.
  }
}

void LineSplit::Swap(LineSplit& other) noexcept {
  std::swap(text_, other.text_);
  std::swap(size_, other.size_);
  std::swap(group_, other.group_);
  std::swap(rows_, other.rows_);
  std::swap(textBytes_, other.textBytes_);
  std::swap(longLine_, other.longLine_);
  std::swap(parts_, other.parts_);
}

std::uint64_t LineSplit::RowStart(int k, std::size_t r) const {
  const Part& part = parts_[static_cast<std::size_t>(k)];
  const std::uint64_t j = std::uint64_t{r} * static_cast<std::uint64_t>(group_) - part.firstLine;
  const auto g = static_cast<std::uint64_t>(group_);
  const Mark& mark = part.MarkAt(static_cast<std::size_t>(j / g));
  const auto p = static_cast<std::size_t>(j % g);
  std::uint64_t at = part.start + mark.start;
  if (p == 0) return at;
  if (p <= 4 && mark.next[p - 1] != 0xFFFF) return at + mark.next[p - 1];
  // Too far for a mark's distances: the line breaks from the mark on.
  const char* const data = text_->data();
  for (std::size_t i = 0; i < p; ++i)
    at = static_cast<std::uint64_t>(
             static_cast<const char*>(std::memchr(data + at, '\n', size_ + 1 - at)) - data) +
         1;
  return at;
}

}  // namespace core
