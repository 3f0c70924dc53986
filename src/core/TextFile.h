#pragma once
// The program's text files: one value per line, CR LF written after every line, LF or CR LF
// accepted when reading, bytes unchanged. Opened by the bare name given, relative to the
// current working folder.
//
// Only a plain file is read or replaced: a folder, a pipe, a socket or a device under the name
// (directly or through symbolic links) is refused at once with error 5, without waiting and
// without reading from it.
//
// Writing never touches the target until Close: the lines go to a temporary file beside it,
// ".NAME.PID.N.tmp", which Close flushes to disk and renames over the target in one step. A
// failure anywhere before that leaves the target as it was and removes the temporary file.
// Rewrite first removes the temporary files that killed saves of the same target left (their
// process has ended and no writer holds them), and nothing else; failing to is no failure.
//
// Sharing: a file open for reading holds a shared advisory lock, one open for writing an
// exclusive one (on the file it replaces, where that exists), never waiting; a lock that cannot
// be had is error 32.
//
// Every failure raises EInOutError and releases the file first (RAII): the handler that failed
// need not close it. Reset and Rewrite close a file that is still open; Close on a closed file
// does nothing; reading or writing a file not open that way raises 103, 104 or 105.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CopyBytes.h"

namespace core {

// A file's lines in rows of a fixed number of lines, split into parts that several threads can
// read at once (TextFile::SplitLines). Rows as the line-by-line reading makes them: row r holds
// lines group * r to group * r + group - 1, lines past the end of the file empty.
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

class TextFile {
 public:
  TextFile();
  explicit TextFile(std::string name);
  ~TextFile();  // releases the file; an unfinished write is discarded (target unchanged)
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string name);
  // Opens for reading; the file must exist.
  void Reset();
  // Opens for writing; the target is replaced by what is written once Close succeeds.
  void Rewrite();
  // True when no byte is left or the next byte is Ctrl-Z (byte 26).
  bool Eof() {
    if (cursor_.reading && cursor_.pos < cursor_.end && cursor_.base[cursor_.pos] != 26)
      return false;
    return EofSlowly();
  }
  // The next line without its line break; an empty text past the end.
  void ReadLn(std::string& line);
  // The same as a view of the file's own buffer, valid until the next call on this file: the
  // load copies each line straight into the table.
  void ReadLn(std::string_view& line) {
    if (!cursor_.Next(line)) ReadLnSlowly(line);
  }
  std::string ReadLn();
  // Reading, before the first line is read: the file's lines in rows of group lines, split into
  // parts for several threads (LineSplit), the file's own position unchanged. Not split (no
  // parts) when the file is too small to be worth it, when the line-by-line reading would
  // treat some bytes specially (a CR not followed by LF, a Ctrl-Z), or when a read fails: the
  // caller then reads line by line, which also meets and reports the failure.
  LineSplit SplitLines(int group);
  // The text's bytes, then CR LF.
  void WriteLn(std::string_view text) {
    const std::size_t n = text.size();
    if (n <= 64 && cursor_.outEnd - cursor_.outPos >= n + 2) {
      char* const at = cursor_.out + cursor_.outPos;
      core::CopyBytes(at, text.data(), n);
      at[n] = '\r';
      at[n + 1] = '\n';
      cursor_.outPos += n + 2;
      return;
    }
    WriteLnSlowly(text);
  }
  // Reading: releases the file. Writing: flushes, syncs and replaces the target.
  void Close();
  bool IsOpen() const;

 private:
  struct Impl;

  // The reading position, here so that the common cases are read inline: a line wholly in the
  // buffer and ended by LF or CR LF, and the answer "not at the end".
  struct Cursor {
    const char* base = nullptr;  // the buffer
    std::size_t pos = 0;         // the next byte
    std::size_t end = 0;         // the bytes read into the buffer
    // The LF, CR and Ctrl-Z bytes of the buffer, bit i of masks[k] for byte 64 k + i, worked
    // out as the buffer is filled; bits is masks[scanFrom / 64] with the bytes before pos
    // cleared.
    const std::uint64_t* masks = nullptr;
    std::uint64_t bits = 0;
    std::size_t scanFrom = 0;
    bool reading = false;  // open for reading and not at the end
    // Writing: the buffer, the bytes in it and its size; all 0 when not writing.
    char* out = nullptr;
    std::size_t outPos = 0;
    std::size_t outEnd = 0;

    // After pos moved anywhere.
    void Rescan() {
      scanFrom = pos & ~std::size_t{63};
      bits = masks[pos >> 6] & (~std::uint64_t{0} << (pos & 63));
    }
    // The next line when it is wholly in the buffer and ended by LF or CR LF; otherwise false,
    // and the position stays where it was.
    bool Next(std::string_view& line) {
      if (!reading) return false;
      while (bits == 0) {  // the LF after the last byte read stops this
        scanFrom += 64;
        bits = masks[scanFrom >> 6];
      }
      const std::size_t at = scanFrom + static_cast<std::size_t>(std::countr_zero(bits));
      if (at >= end) return false;
      const bool lf = base[at] == '\n';
      if (!lf && !(base[at] == '\r' && at + 1 < end && base[at + 1] == '\n')) return false;
      line = {base + pos, at - pos};
      pos = at + (lf ? 1 : 2);
      const std::size_t k = pos - scanFrom;
      if (k < 64)
        bits &= ~std::uint64_t{0} << k;
      else
        Rescan();
      return true;
    }
  };

  bool EofSlowly();
  void ReadLnSlowly(std::string_view& line);
  void WriteLnSlowly(std::string_view text);

  Cursor cursor_;
  std::unique_ptr<Impl> impl_;
};

namespace testing {
// Sizes that make a small file read as a big one is, so that tests and the fuzzer reach a big
// file's paths with small inputs. 0 keeps a size as it normally is.
struct FileSizes {
  std::size_t read = 0;          // the bytes a reading asks for at a time (normally 256 KiB)
  std::size_t minPartBytes = 0;  // a split's smallest part (normally 2 MiB)
  std::size_t piece = 0;         // a split's read, rounded up to 64 bytes (normally 256 KiB)
  std::size_t maxLine = 0;       // a split's longest line (normally and at most kMaxLine)
};
void SetFileSizes(const FileSizes& sizes);
}  // namespace testing

}  // namespace core
