#pragma once
// The reading of a text file (TextFile::Reset and its reads): the file opened under a shared
// lock, read a buffer at a time, its line breaks found through the buffer's masks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/FileVersionCheck.h"
#include "core/SystemCalls.h"
#include "core/TextFile.h"

namespace core {

// The buffer of a reading or a writing; a reading fills a quarter of it at a time (FileSizes.h).
struct FileBuffer {
  static constexpr std::size_t kSize = std::size_t{1} << 20;
  // Room after the bytes read: the LF that ends every search for a line break, then the 63
  // bytes that the last mask (ByteMask) may read past it.
  static constexpr std::size_t kPadding = 64;

  // Aligned for direct writes (SystemCalls.h).
  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{sys::kDirectAlign}); }
  };
  std::unique_ptr<char[], AlignedDelete> bytes;
  std::unique_ptr<std::uint64_t[]> masks;  // reading: see TextFile::Cursor

  void Ensure() {
    if (!bytes)
      bytes.reset(static_cast<char*>(
          ::operator new[](kSize + kPadding, std::align_val_t{sys::kDirectAlign})));
    if (!masks) masks = std::make_unique_for_overwrite<std::uint64_t[]>(kSize / 64 + 1);
  }
  HashRoom Room() {
    Ensure();
    return {bytes.get(), kSize};
  }
};

class TextReader {
 public:
  TextReader(TextFile::Cursor& cursor, FileBuffer& buffer) : c_(cursor), buffer_(buffer) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens name for reading; a failure raises EInOutError (MissingAtOpen when nothing is there).
  void Open(const std::string& name);
  // The next line, as a view of the buffer or of a line put together.
  void ReadLine(std::string_view& line);
  // True at the end, or at a Ctrl-Z.
  bool AtEnd();
  // The file, for LineSplit to read with pread, while nothing was read from it yet; else -1.
  int UnreadFd() const;
  // After LineSplit read the file whole into text: what it read is what the file was read as.
  void ReadWhole(const char* text, std::uint64_t size);
  // Ends the reading: *version (if given) becomes what the file is now; the file is closed.
  void Finish(FileVersion* version);
  // Closes the file, if open. Never fails.
  void Release() noexcept;

 private:
  bool Fill();
  void MarkEnd();
  void SkipRestOfLine();
  void SetAtEnd();
  void ReadLineSlowly(std::string& line);

  TextFile::Cursor& c_;
  FileBuffer& buffer_;
  int fd_ = -1;
  // What the file was before the first byte was read, and whether its content is hashed as
  // it is read (a time stamp too recent to tell a later change by): the version taken at the
  // end describes the bytes read, and a file that changed meanwhile as changed.
  struct stat before_ {};
  bool hashing_ = false;
  ContentHash lineHash_;          // of the bytes read line by line, from the start
  std::uint64_t lineBytes_ = 0;   // those bytes
  bool wholeRead_ = false;        // LineSplit read the file whole instead
  ContentHash wholeHash_;         // of the bytes it read
  std::uint64_t wholeBytes_ = 0;  // those bytes
  bool drained_ = false;          // read() reported the end
  bool atEnd_ = false;            // the end was met, or Ctrl-Z where it was tested
  std::string carry_;             // a line that is not in the buffer as it is
};

}  // namespace core
