#include "core/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "core/AtomicReplace.h"
#include "core/Errors.h"
#include "core/FilePaths.h"
#include "core/FileVersionCheck.h"
#include "core/SystemCalls.h"
#include "core/TextReader.h"
#include "core/WriteBehind.h"

namespace core {

enum class FileMode { Closed, Input, Output };

// The file as TextFile's methods see it: its mode, the reading or the replacing under way, and
// the writing's buffer, which is what this file does itself.
struct TextFile::Impl {
  std::string name;
  FileMode mode = FileMode::Closed;
  Cursor& c;  // where in the buffer (TextFile's, for its inline paths)
  FileBuffer buffer;
  TextReader reader{c, buffer};
  AtomicReplace replace;
  std::uint64_t written = 0;        // writing: the bytes written to the temporary file
  std::uint64_t writeBackFrom = 0;  // writing: the first byte not yet handed to write-back
  FileVersion* version = nullptr;   // the caller's record of the file, if kept
  FileVersion found;                // what the last Rewrite found in place of it
  bool acceptFound = false;         // the next Rewrite compares with found instead
  ContentHash writeHash;            // writing, with a version: of the bytes written so far
  bool slowCache = false;           // writing: a write through the page cache was slow
  bool direct = false;              // writing past the page cache (see StartDirect)
  bool directTried = false;         // writing: the switch to it was made, or refused
  // Writing directly: two buffers, one filled while the other is written.
  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{sys::kDirectAlign}); }
  };
  static constexpr std::size_t kDirectBuffer = std::size_t{4} << 20;
  std::unique_ptr<char[], AlignedDelete> directBuffers;
  WriteBehind behind;  // writing directly: the buffer under way to the disk

  explicit Impl(Cursor& cursor) : c(cursor) {}
  ~Impl() { Release(); }

  // Gives everything up: closes the descriptors, which drops the locks, and removes an
  // unfinished temporary file. Never fails.
  void Release() noexcept {
    (void)behind.Wait();  // before its file is closed
    reader.Release();
    replace.Release();
    inPlace = inPlaceEnd = nullptr;
    mode = FileMode::Closed;
    c.bits = 0;
    c.reading = false;
    c.out = nullptr;
    c.outPos = c.outEnd = 0;
  }

  // Every failure is raised once the file is released, so that the handler that failed need
  // not close it.
  template <class Step>
  auto Releasing(Step step) {
    try {
      return step();
    } catch (const EInOutError&) {
      Release();
      throw;
    }
  }

  void Expect(FileMode wanted) {
    if (mode == wanted) return;
    throw EInOutError(mode == FileMode::Closed    ? kFileNotOpen
                      : wanted == FileMode::Input ? kNotOpenForInput
                                                  : kNotOpenForOutput);
  }

  void WriteAll(const char* p, std::size_t n, bool hashed = false) {
    if (version && !hashed) writeHash.Add(p, n);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t all = n;
    while (n > 0) {
      const ssize_t put = sys::Write(replace.Fd(), p, n);
      if (put < 0) FailWith(errno);
      if (put == 0) FailWith(ENOSPC);
      p += put;
      n -= static_cast<std::size_t>(put);
      written += static_cast<std::uint64_t>(put);
    }
    if (all >= kTimedWrite) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      slowCache =
          slowCache || static_cast<double>(ns) * kCacheBytesPerNs > static_cast<double>(all);
    }
    StartWriteBack();
  }

  // Asks the kernel to start writing what is written so far to the disk, every few megabytes,
  // without waiting: the disk then works while the rest is formatted, and the fsync at Close
  // has only the last part to wait for. Only a hint: Close's fsync is what makes the file
  // durable, so a refusal here changes nothing (and is not a system call tests fail).
  void StartWriteBack() {
    constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;
    if (written - writeBackFrom < kWriteBackStep) return;
    sys::StartWriteBack(replace.Fd(), writeBackFrom, written - writeBackFrom);
    writeBackFrom = written;
  }

  // A big file goes on past the page cache once a write through it is slow, each buffer written
  // by a thread of its own while the next is filled (WriteBehind). Every page of the page cache
  // that a write fills is fresh memory, which the kernel clears first; where that memory is
  // warm (freed a moment ago) the copy is several times faster than the disk, but on a machine
  // that hands freed memory back to its host its first touch is several times slower. A write
  // of kTimedWrite bytes or more slower than kCacheBytesPerNs shows the second case.
  static constexpr std::size_t kTimedWrite = std::size_t{1} << 20;
  static constexpr double kCacheBytesPerNs = 1.5;  // 1.5 GB/s; the disk here takes about 2.5

  void StartDirect() {
    // Never again once the file system refused a direct write (here or in place).
    if (direct || directTried || behind.FellBack() || !(slowCache || testing::AlwaysDirect()))
      return;
    // Direct writes start at a block boundary: the bytes up to it go the usual way first.
    const auto lead = static_cast<std::size_t>((sys::kDirectAlign - written % sys::kDirectAlign) %
                                               sys::kDirectAlign);
    if (lead > c.outPos) return;  // at the next flush
    directTried = true;
    WriteAll(c.out, lead);
    std::memmove(c.out, c.out + lead, c.outPos - lead);
    c.outPos -= lead;
    if (sys::SetDirect(replace.Fd(), true) != 0) return;
    if (!directBuffers)
      directBuffers.reset(static_cast<char*>(
          ::operator new[](2 * kDirectBuffer, std::align_val_t{sys::kDirectAlign})));
    std::memcpy(directBuffers.get(), c.out, c.outPos);
    c.out = directBuffers.get();
    c.outEnd = kDirectBuffer;
    direct = true;
  }

  // Waits for the buffer under way to the disk; a failure there is this file's.
  void WaitForWrite() {
    if (const int e = behind.Wait()) FailWith(e);
    if (behind.FellBack()) direct = false;
  }

  // Writes the buffer, but, written directly, only its whole blocks: those go to the disk from
  // another thread while the other buffer takes the rest and what comes next.
  void Flush() {
    Settle();
    StartDirect();
    if (!direct) {
      WriteAll(c.out, c.outPos);
      c.outPos = 0;
      return;
    }
    const std::size_t n = c.outPos & ~(sys::kDirectAlign - 1);
    if (n == 0) return;
    WaitForWrite();
    if (!direct) {
      // The write under way fell back to the page cache: the rest is written here, in order,
      // now that nothing else writes the file.
      WriteAll(c.out, c.outPos);
      c.outPos = 0;
      return;
    }
    behind.Start(replace.Fd(), c.out, n, version ? &writeHash : nullptr);
    written += n;
    char* const first = directBuffers.get();
    char* const next = c.out == first ? first + kDirectBuffer : first;
    std::memcpy(next, c.out + n, c.outPos - n);
    c.out = next;
    c.outPos -= n;
  }

  // The last bytes, at Close.
  void FlushAll() {
    Flush();  // settles first
    WaitForWrite();
    if (c.outPos == 0) return;
    if (direct) {
      direct = false;
      (void)sys::SetDirect(replace.Fd(), false);
    }
    WriteAll(c.out, c.outPos);
    c.outPos = 0;
  }

  // Bytes through the buffer, which goes to the file whenever it is full.
  void Append(const char* p, std::size_t n) {
    while (n > 0) {
      const std::size_t k = std::min(n, c.outEnd - c.outPos);
      std::memcpy(c.out + c.outPos, p, k);
      c.outPos += k;
      p += k;
      n -= k;
      if (c.outPos == c.outEnd) Flush();
    }
  }

  void WriteLine(std::string_view text) {
    Settle();
    if (c.outPos + text.size() + 2 > c.outEnd) {
      Flush();
      if (direct) {
        Append(text.data(), text.size());
        Append("\r\n", 2);
        return;
      }
      if (text.size() + 2 > c.outEnd) {
        WriteAll(text.data(), text.size());
        text = {};
      }
    }
    if (!text.empty()) std::memcpy(c.out + c.outPos, text.data(), text.size());
    c.outPos += text.size();
    c.out[c.outPos++] = '\r';
    c.out[c.outPos++] = '\n';
  }

  // A big block whose bytes lie in memory as they will in the file, block for block (its
  // address and its place in the file agree modulo kDirectAlign, as a loaded file's rows do when
  // they go back to where they were read from), goes to the disk straight from where it lies: no
  // copy, no buffer, no page of the page cache to clear. Each piece is written by the writer
  // thread while the caller finds the next and it is hashed here; a block that follows on from
  // the last one in memory continues it. Until something else is written (Settle), the bytes not
  // yet handed over are [inPlace, inPlaceEnd), the file's from `written` on, a block boundary;
  // the buffer is then empty and has no room, so that every line goes the slow way, which
  // settles first. False, with nothing written, for a block that cannot go so.
  static constexpr std::size_t kInPlaceRun = std::size_t{4} << 20;
  static constexpr std::size_t kInPlaceStep = std::size_t{8} << 20;
  const char* inPlace = nullptr;
  const char* inPlaceEnd = nullptr;

  bool WriteInPlace(const char* p, std::size_t n) {
    if (inPlace && p == inPlaceEnd) {
      inPlaceEnd += n;
      while (static_cast<std::size_t>(inPlaceEnd - inPlace) >= kInPlaceStep) HandOver(kInPlaceStep);
      return true;
    }
    Settle();
    constexpr std::size_t kAlign = sys::kDirectAlign;
    if (direct || behind.FellBack()) return false;
    const std::uint64_t at = written + c.outPos;
    if ((reinterpret_cast<std::uintptr_t>(p) - at) % kAlign != 0) return false;
    const auto lead = static_cast<std::size_t>((kAlign - at % kAlign) % kAlign);
    if (n < lead || n - lead < (testing::AlwaysDirect() ? kAlign : kInPlaceRun)) return false;
    // What the buffer holds and the bytes before the first whole block go the usual way, which
    // leaves the file at a block boundary.
    if (c.outPos + lead <= c.outEnd) {
      std::memcpy(c.out + c.outPos, p, lead);
      WriteAll(c.out, c.outPos + lead);
    } else {
      WriteAll(c.out, c.outPos);
      WriteAll(p, lead);
    }
    c.outPos = 0;
    if (sys::SetDirect(replace.Fd(), true) != 0) {
      WriteInSteps(p + lead, n - lead);
      return true;
    }
    inPlace = p + lead;
    inPlaceEnd = p + n;
    c.outEnd = 0;
    while (static_cast<std::size_t>(inPlaceEnd - inPlace) >= kInPlaceStep) HandOver(kInPlaceStep);
    return true;
  }

  // The next k bytes in place, a whole number of blocks, to the writer thread once the piece
  // before is written; through the page cache here where the file system took no direct write.
  void HandOver(std::size_t k) {
    if (version) writeHash.Add(inPlace, k);  // while the piece before is written
    WaitForWrite();
    if (behind.FellBack()) {
      WriteAll(inPlace, k, true);
    } else {
      behind.Start(replace.Fd(), inPlace, k, nullptr);
      written += k;
    }
    inPlace += k;
  }

  // Ends the writing in place: its whole blocks handed over and written, the file through the
  // page cache again, the last bytes (less than a block) in the buffer.
  void Settle() {
    if (!inPlace) return;
    const auto left = static_cast<std::size_t>(inPlaceEnd - inPlace);
    const std::size_t whole = left & ~(sys::kDirectAlign - 1);
    if (whole > 0) HandOver(whole);
    WaitForWrite();
    if (!behind.FellBack()) (void)sys::SetDirect(replace.Fd(), false);
    const char* const rest = inPlace;
    inPlace = inPlaceEnd = nullptr;
    c.outEnd = FileBuffer::kSize;
    std::memcpy(c.out, rest, left - whole);
    c.outPos = left - whole;
  }

  // A block through the page cache from where it lies, in steps, so that the disk writes one
  // back while the next is handed over.
  void WriteInSteps(const char* p, std::size_t n) {
    constexpr std::size_t kStep = std::size_t{8} << 20;
    for (std::size_t at = 0; at < n;) {
      const std::size_t k = std::min(kStep, n - at);
      WriteAll(p + at, k);
      at += k;
    }
  }

  void WriteBlock(const char* p, std::size_t n) {
    if (WriteInPlace(p, n)) return;
    if (!direct && c.outPos + n > c.outEnd) Flush();
    if (!direct && n <= c.outEnd) {
      if (n > 0) std::memcpy(c.out + c.outPos, p, n);
      c.outPos += n;
      return;
    }
    // A big block goes to the file from where it lies, in steps, so that the disk writes one
    // back while the next is handed over; once the file is big enough to be written directly,
    // through the buffers, whose memory is aligned for that.
    constexpr std::size_t kStep = std::size_t{8} << 20;
    for (std::size_t at = 0; at < n;) {
      if (direct || (!directTried && (slowCache || testing::AlwaysDirect())))
        return Append(p + at, n - at);
      const std::size_t k = std::min(kStep, n - at);
      WriteAll(p + at, k);
      at += k;
    }
  }

  void OpenForReading() {
    try {
      reader.Open(name);
    } catch (const EInOutError& e) {
      // Nothing under the name: the file is recorded as missing.
      if (e.MissingAtOpen() && version) *version = MissingVersion();
      throw;
    }
    mode = FileMode::Input;
  }

  // The version of a file found missing, with the backup that was left of it.
  FileVersion MissingVersion() noexcept {
    FileVersion v{.known = true, .exists = false};
    try {
      bool exists = false;
      struct stat st;
      const std::string backup = ResolveTarget(name, exists, st) + "~";
      if (sys::Lstat(backup.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        v.backupKept = true;
        v.backupDevice = static_cast<std::uint64_t>(st.st_dev);
        v.backupInode = static_cast<std::uint64_t>(st.st_ino);
        v.backupChangedNs = ChangeTimeNs(st);
      }
    } catch (...) {
      // No backup found: none to keep.
    }
    return v;
  }

  FileChange OpenForWriting() {
    const FileVersion* expected =
        version && version->known ? (acceptFound ? &found : version) : nullptr;
    const FileChange change = replace.Open(name, expected, found, buffer.Room());
    if (change != FileChange::None) {
      Release();
      return change;
    }
    buffer.Ensure();
    c.out = buffer.bytes.get();
    c.outPos = 0;
    c.outEnd = FileBuffer::kSize;
    written = writeBackFrom = 0;
    writeHash = {};
    direct = directTried = slowCache = false;
    mode = FileMode::Output;
    return FileChange::None;
  }

  void CloseFile() {
    if (mode == FileMode::Input) {
      reader.Finish(version);
      Release();
      return;
    }
    if (mode != FileMode::Output) return;
    FlushAll();
    replace.Commit(version, writeHash, buffer.Room());
    acceptFound = false;
    Release();
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>(cursor_)) {}

TextFile::TextFile(std::string name) : TextFile() { impl_->name = std::move(name); }

TextFile::TextFile(std::string name, FileVersion* version) : TextFile(std::move(name)) {
  impl_->version = version;
}

TextFile::~TextFile() = default;

void TextFile::Reset() {
  impl_->Releasing([&] {
    impl_->CloseFile();
    impl_->OpenForReading();
  });
}

FileChange TextFile::Rewrite() {
  return impl_->Releasing([&] {
    impl_->CloseFile();
    return impl_->OpenForWriting();
  });
}

void TextFile::AcceptFound() { impl_->acceptFound = true; }

const FileVersion* TextFile::Version() const { return impl_->version; }

bool TextFile::EofSlowly() {
  impl_->Expect(FileMode::Input);
  return impl_->Releasing([&] { return impl_->reader.AtEnd(); });
}

void TextFile::ReadLn(std::string& line) {
  std::string_view view;
  ReadLn(view);
  line.assign(view);
}

void TextFile::ReadLnSlowly(std::string_view& line) {
  impl_->Expect(FileMode::Input);
  impl_->Releasing([&] { impl_->reader.ReadLine(line); });
}

LineSplit TextFile::SplitLines(int group) {
  // Only before anything was read: the parts are read with pread, the file's position stays.
  const int fd = impl_->mode == FileMode::Input ? impl_->reader.UnreadFd() : -1;
  if (fd < 0) return {};
  LineSplit split = LineSplit::Of(fd, group);
  if (split.Parts() > 0) impl_->reader.ReadWhole(split.SharedText()->data(), split.Bytes());
  return split;
}

std::string TextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TextFile::WriteLnSlowly(std::string_view text) {
  impl_->Expect(FileMode::Output);
  impl_->Releasing([&] { impl_->WriteLine(text); });
}

void TextFile::WriteBytes(std::string_view bytes) {
  impl_->Expect(FileMode::Output);
  impl_->Releasing([&] { impl_->WriteBlock(bytes.data(), bytes.size()); });
}

void TextFile::Close() {
  impl_->Releasing([&] { impl_->CloseFile(); });
}

bool TextFile::IsOpen() const { return impl_->mode != FileMode::Closed; }

}  // namespace core
