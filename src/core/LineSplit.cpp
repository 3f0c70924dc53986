#include "core/LineSplit.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "core/ByteMask.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// More parts than this gain little, and each keeps a partly filled 2 MiB chunk of cells.
constexpr int kMaxSplitParts = 8;

std::uint64_t LowBits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// What one part of the file holds: its line breaks, and whether it holds a byte that the
// line-by-line reading treats specially (a CR not followed by LF, a Ctrl-Z) or could not be
// read.
struct PartScan {
  std::uint64_t lineBreaks = 0;
  bool lineStart = false;  // a line starts at the part's first byte
  bool plain = false;
};

// Scans bytes [from, to) of the file, piece bytes at a time; the byte after them is read too,
// for a CR at the end.
PartScan ScanPart(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t size,
                  std::size_t piece) {
  PartScan scan;
  if (from == 0) {
    scan.lineStart = true;
  } else {
    char before;
    if (sys::Pread(fd, &before, 1, from - 1) != 1) return scan;
    scan.lineStart = before == '\n';
  }
  const auto buffer = std::make_unique_for_overwrite<char[]>(piece + 128);
  char* const buf = buffer.get();
  for (std::uint64_t offset = from; offset < to; offset += piece) {
    const std::size_t inRange =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece, to - offset));
    // The bytes of the piece and the one after it, where the file has it.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(inRange + 1, size - offset));
    if (sys::Pread(fd, buf, want, offset) != static_cast<ssize_t>(want)) return scan;
    std::memset(buf + want, 0, 64);
    for (std::size_t j = 0; j < inRange; j += 64) {
      const std::uint64_t lf = ByteMask<'\n'>(buf + j);
      const std::uint64_t mine = LowBits(inRange - j);
      const std::uint64_t cr = ByteMask<'\r'>(buf + j) & mine;
      if ((ByteMask<kCtrlZ>(buf + j) & mine) != 0) return scan;
      scan.lineBreaks += static_cast<std::uint64_t>(std::popcount(lf & mine));
      // Every CR must be followed by a LF (which may be the byte after the block or the part).
      const std::uint64_t lfHere = lf & LowBits(want - j);
      if (((cr << 1) & ~lfHere) != 0) return scan;
      if ((cr >> 63) != 0 && !(j + 64 < want && buf[j + 64] == '\n')) return scan;
    }
  }
  scan.plain = true;
  return scan;
}

}  // namespace

LineSplit LineSplit::Of(int fd, int group) {
  LineSplit split;
  if (group < 1) return split;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return split;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const SplitSizes sizes = CurrentSplitSizes();
  const int parts =
      std::min(PartsFor(static_cast<std::size_t>(size), sizes.minPartBytes), kMaxSplitParts);
  if (parts < 2) return split;
  std::vector<std::uint64_t> starts(static_cast<std::size_t>(parts) + 1);
  for (int k = 0; k <= parts; ++k)
    starts[static_cast<std::size_t>(k)] =
        k == parts ? size
                   : std::min(size, size / static_cast<std::uint64_t>(parts) *
                                            static_cast<std::uint64_t>(k) &
                                        ~std::uint64_t{63});
  std::vector<PartScan> scans(static_cast<std::size_t>(parts));
  char last;
  if (sys::Pread(fd, &last, 1, size - 1) != 1) return split;
  RunParts(parts, [&](int k) {
    const auto i = static_cast<std::size_t>(k);
    scans[i] = ScanPart(fd, starts[i], starts[i + 1], size, sizes.piece);
  });
  std::uint64_t lines = 0;
  for (const PartScan& scan : scans) {
    if (!scan.plain) return split;
    lines += scan.lineBreaks;
  }
  if (last != '\n') ++lines;  // the last line, without a line break
  const auto g = static_cast<std::uint64_t>(group);
  split.fd_ = fd;
  split.size_ = size;
  split.piece_ = sizes.piece;
  split.maxLine_ = sizes.maxLine;
  split.group_ = group;
  split.rows_ = static_cast<std::size_t>((lines + g - 1) / g);
  std::uint64_t before = 0;
  for (int k = 0; k < parts; ++k) {
    const PartScan& scan = scans[static_cast<std::size_t>(k)];
    const std::uint64_t firstLine = before + (scan.lineStart ? 0 : 1);
    split.parts_.push_back(
        {starts[static_cast<std::size_t>(k)], before, scan.lineStart,
         static_cast<std::size_t>(std::min<std::uint64_t>((firstLine + g - 1) / g, split.rows_))});
    before += scan.lineBreaks;
  }
  return split;
}

LineSplit::Reader::Reader(const LineSplit& split, int part)
    : fd_(split.fd_),
      size_(split.size_),
      piece_(split.piece_),
      maxLine_(split.maxLine_),
      offset_(split.parts_[static_cast<std::size_t>(part)].start),
      // Room for a piece after the longest line and its CR, and for the 64 bytes that the
      // search for LF reads from the last place it looks.
      buffer_(std::make_unique_for_overwrite<char[]>(piece_ + maxLine_ + 2 + 64)) {
  const Part& p = split.parts_[static_cast<std::size_t>(part)];
  std::uint64_t line = p.lineAt;
  if (!p.lineStart) {  // the end of a line that started in the part before
    if (!Skip(1)) return;
    ++line;
  }
  const std::uint64_t first = std::uint64_t{p.firstRow} * static_cast<std::uint64_t>(split.group_);
  if (first > line) Skip(static_cast<std::size_t>(first - line));
}

LineSplit::Reader::~Reader() = default;

bool LineSplit::Reader::Skip(std::size_t lines) {
  std::string_view line;
  for (std::size_t k = 0; k < lines; ++k)
    if (!Next(line)) return false;
  return true;
}

bool LineSplit::Reader::Fill() {
  if (failed_ || offset_ >= size_) return false;
  // What is left of the buffer is the start of a line without its LF: moved to the front,
  // then more after it.
  const std::size_t rest = end_ - pos_;
  if (rest > maxLine_ + 1) return Fail();  // the longest text and its CR
  std::memmove(buffer_.get(), buffer_.get() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  next_ = rest & ~std::size_t{63};
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(piece_, size_ - offset_));
  // A failed read, or a file shorter than it was.
  if (sys::Pread(fd_, buffer_.get() + end_, want, offset_) != static_cast<ssize_t>(want))
    return Fail();
  end_ += want;
  offset_ += want;
  return true;
}

bool LineSplit::Reader::NextSlowly(std::string_view& line) {
  for (;;) {
    while (next_ < end_) {
      block_ = next_;
      next_ += 64;
      bits_ = ByteMask<'\n'>(buffer_.get() + block_) & LowBits(end_ - block_) &
              (~std::uint64_t{0} << (pos_ > block_ ? pos_ - block_ : 0));
      if (bits_ != 0) return Next(line);
    }
    if (failed_) return false;
    if (offset_ >= size_) {  // the last line, without a line break
      if (pos_ == end_) return false;
      if (end_ - pos_ > maxLine_) return Fail();
      line = {buffer_.get() + pos_, end_ - pos_};
      pos_ = end_;
      return true;
    }
    if (!Fill()) return false;
  }
}

}  // namespace core
