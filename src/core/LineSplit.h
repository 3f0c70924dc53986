#pragma once
// A text file read whole into memory, its lines in rows of a fixed number of lines, split
// (TextFile::SplitLines) into parts that several threads read and take apart at once. The rows
// are those the line-by-line reading makes: row r holds lines group * r to group * r + group - 1,
// lines past the end of the file empty.
//
// The file is read once, straight into the block its bytes then stay in (Text): the cell store
// keeps that block as the texts of the loaded rows (core/CellStore.h), so the load copies no
// text. Each part reads its bytes in cache-sized pieces and finds their line breaks while they
// are still in the cache, noting where every row could start; which of those are the rows is
// known once the parts before have counted their lines, and costs no second look at the bytes.
//
// A file is split only where the line-by-line reading would treat no byte specially (a CR not
// followed by LF, a Ctrl-Z), only when it is big enough to be worth it (FileSizes.h), and only
// when every read succeeds: otherwise it is not split (no parts), and the caller reads it line
// by line, which meets and reports the failure. A line longer than kMaxLine (or the shorter
// limit testing::SetFileSizes sets) makes the split refuse to be taken (Failed): the caller
// then reads line by line too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BigBlocks.h"

namespace core {

class LineSplit {
 public:
  // A longer line is never split: the caller takes the file line by line.
  static constexpr std::size_t kMaxLine = 65535;

  // The file's bytes, then Padding(group): group line feeds (so that the cells of a short last
  // row end there, empty) and zeros for the 64-byte scans that start before them.
  struct Text {
    static std::size_t Padding(int group) { return static_cast<std::size_t>(group) + 128; }
    BigBlock block;
    std::uint64_t size = 0;  // the file's bytes
    bool crlf = false;       // every line break is CR LF: the bytes are the normal form
    const char* data() const { return block.data(); }
  };

  LineSplit() = default;
  LineSplit(LineSplit&&) = default;
  LineSplit& operator=(LineSplit&& other) noexcept {
    LineSplit(std::move(other)).Swap(*this);
    return *this;
  }
  ~LineSplit() { DropMarks(); }
  // 0 when the file is not split.
  int Parts() const { return static_cast<int>(parts_.size()); }
  std::size_t Rows() const { return rows_; }
  int Group() const { return group_; }
  std::uint64_t Bytes() const { return size_; }  // the file's size
  // Part k holds rows FirstRow(k) to FirstRow(k + 1) - 1; FirstRow(Parts()) is Rows().
  std::size_t FirstRow(int k) const {
    return k == Parts() ? rows_ : parts_[static_cast<std::size_t>(k)].firstRow;
  }
  // A line longer than the limit: the rows are not to be taken from this split.
  bool Failed() const { return longLine_; }
  // The bytes of the texts: the file's, less its line breaks.
  std::uint64_t TextBytes() const { return textBytes_; }
  const std::shared_ptr<const Text>& SharedText() const { return text_; }
  // Where row r (of part k's) starts in Text, found from the marks the scan left.
  std::uint64_t RowStart(int k, std::size_t r) const;

  // Where a row could start: every group-th line start a part holds, counted from its first,
  // with the distances to the next few line starts (0xFFFF: too far, look again).
  struct Mark {
    std::uint32_t start;  // from the part's first byte
    std::uint16_t next[4];
  };
  // Marks are kept in blocks of at most 2^kMarkBits: 1.5 MiB, mapped (BigBlocks.h), so that
  // their pages can be given back on every part's thread at once.
  static constexpr std::size_t kMarkBits = 17;

 private:
  friend class TextFile;
  // The split of the plain file open for reading at fd, read with pread: the file's own
  // position stays. No parts when it is not worth splitting, when some bytes would be treated
  // specially, or when a read fails.
  static LineSplit Of(int fd, int group);

  struct Part {
    std::uint64_t start = 0;      // first byte
    std::uint64_t firstLine = 0;  // the line number of the first line start it holds
    std::size_t firstRow = 0;     // the first row that starts in this part or after
    std::vector<BigBlock> marks;  // in blocks of 2^markBits
    std::size_t markBits = kMarkBits;
    const Mark& MarkAt(std::size_t m) const {
      return reinterpret_cast<const Mark*>(
          marks[m >> markBits].data())[m & ((std::size_t{1} << markBits) - 1)];
    }
  };
  // The marks' pages given back, each part's on a thread of its own: freeing them is most of
  // what the split's end costs, and one thread alone would free a big file's one page at a time.
  void DropMarks() noexcept;
  void Swap(LineSplit& other) noexcept;

  std::shared_ptr<const Text> text_;
  std::uint64_t size_ = 0;
  int group_ = 1;
  std::size_t rows_ = 0;
  std::uint64_t textBytes_ = 0;
  bool longLine_ = false;
  std::vector<Part> parts_;
};

}  // namespace core
