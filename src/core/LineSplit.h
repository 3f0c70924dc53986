#pragma once
// A text file's lines in rows of a fixed number of lines, split (TextFile::SplitLines) into parts
// that several threads read at once, each with its own Reader. The rows are those the line-by-line
// reading makes: row r holds lines group * r to group * r + group - 1, lines past the end of
// the file empty, and each part's rows are read as that reading would read them.
//
// A file is split only where the line-by-line reading would treat no byte specially (a CR not
// followed by LF, a Ctrl-Z) and only when it is big enough to be worth it (FileSizes.h); a
// Reader that meets a read failure, a file changed since, or a line longer than MaxLine()
// stops and says so (Failed), and the caller then reads the file line by line.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace core {

class LineSplit {
 public:
  // A longer line is never split: the caller takes the file line by line.
  static constexpr std::size_t kMaxLine = 65535;
  // The longest line of this split: kMaxLine, or less under testing::SetFileSizes.
  std::size_t MaxLine() const { return maxLine_; }

  LineSplit() = default;
  // 0 when the file is not split.
  int Parts() const { return static_cast<int>(parts_.size()); }
  std::size_t Rows() const { return rows_; }
  int Group() const { return group_; }
  std::uint64_t Bytes() const { return size_; }  // the file's size
  // Part k holds rows FirstRow(k) to FirstRow(k + 1) - 1; FirstRow(Parts()) is Rows().
  std::size_t FirstRow(int k) const {
    return k == Parts() ? rows_ : parts_[static_cast<std::size_t>(k)].firstRow;
  }

  // The lines from the first of a part's rows to the end of the file, read with pread: one
  // reader per thread. The file must stay open meanwhile.
  class Reader {
   public:
    Reader(const LineSplit& split, int part);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The next line without its line break; false past the end of the file and after a failure.
    bool Next(std::string_view& line) {
      if (bits_ != 0) {  // a LF already found in the buffer
        const std::size_t at = block_ + static_cast<std::size_t>(std::countr_zero(bits_));
        bits_ &= bits_ - 1;
        const char* const from = buffer_.get() + pos_;
        std::size_t n = at - pos_;
        // A CR here is the first half of CR LF: a file is split only where every CR is.
        if (n > 0 && from[n - 1] == '\r') --n;
        if (n <= maxLine_) {
          line = {from, n};
          pos_ = at + 1;
          return true;
        }
        return Fail();
      }
      return NextSlowly(line);
    }
    // A read failed, the file changed size, or a line was longer than MaxLine().
    bool Failed() const { return failed_; }

   private:
    bool NextSlowly(std::string_view& line);
    bool Fill();  // more bytes after those not yet taken; false at the end or on a failure
    bool Fail() {
      failed_ = true;
      bits_ = 0;
      pos_ = end_ = next_ = 0;
      offset_ = size_;
      return false;
    }
    bool Skip(std::size_t lines);

    int fd_;
    std::uint64_t size_;
    std::size_t piece_, maxLine_;  // the split's
    std::uint64_t offset_;         // the next byte to read from the file
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0, end_ = 0;  // the bytes not yet taken
    // The LF bytes of the 64 from block_ that lie at pos_ or after, bit i for byte block_ + i;
    // next_ is the first byte not yet looked at for LF.
    std::uint64_t bits_ = 0;
    std::size_t block_ = 0, next_ = 0;
    bool failed_ = false;
  };

 private:
  friend class TextFile;
  // The split of the plain file open for reading at fd, read with pread: the file's own
  // position stays. No parts when it is not worth splitting, when some bytes would be treated
  // specially, or when a read fails.
  static LineSplit Of(int fd, int group);

  struct Part {
    std::uint64_t start;   // first byte, a multiple of 64
    std::uint64_t lineAt;  // the number of line breaks before it
    bool lineStart;        // a line starts at start
    std::size_t firstRow;  // the first row that starts in this part or after
  };
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::size_t piece_ = 0;  // the bytes a part is read in at a time
  std::size_t maxLine_ = kMaxLine;
  int group_ = 1;
  std::size_t rows_ = 0;
  std::vector<Part> parts_;
};

}  // namespace core
