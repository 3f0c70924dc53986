#include "core/TextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/AtomicReplace.h"
#include "core/Errors.h"
#include "core/FilePaths.h"
#include "core/SystemCalls.h"
#include "core/TextReader.h"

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

  explicit Impl(Cursor& cursor) : c(cursor) {}
  ~Impl() { Release(); }

  // Gives everything up: closes the descriptors, which drops the locks, and removes an
  // unfinished temporary file. Never fails.
  void Release() noexcept {
    reader.Release();
    replace.Release();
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

  void WriteAll(const char* p, std::size_t n) {
    if (version) writeHash.Add(p, n);
    while (n > 0) {
      const ssize_t put = sys::Write(replace.Fd(), p, n);
      if (put < 0) FailWith(errno);
      if (put == 0) FailWith(ENOSPC);
      p += put;
      n -= static_cast<std::size_t>(put);
      written += static_cast<std::uint64_t>(put);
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

  void Flush() {
    WriteAll(buffer.bytes.get(), c.outPos);
    c.outPos = 0;
  }

  void WriteLine(std::string_view text) {
    if (c.outPos + text.size() + 2 > FileBuffer::kSize) {
      Flush();
      if (text.size() + 2 > FileBuffer::kSize) {
        WriteAll(text.data(), text.size());
        text = {};
      }
    }
    char* const out = buffer.bytes.get();
    if (!text.empty()) std::memcpy(out + c.outPos, text.data(), text.size());
    c.outPos += text.size();
    out[c.outPos++] = '\r';
    out[c.outPos++] = '\n';
  }

  void WriteBlock(const char* p, std::size_t n) {
    if (c.outPos + n > FileBuffer::kSize) Flush();
    if (n <= FileBuffer::kSize) {
      if (n > 0) std::memcpy(buffer.bytes.get() + c.outPos, p, n);
      c.outPos += n;
      return;
    }
    // In steps, so that the disk writes one back while the next is handed over.
    constexpr std::size_t kStep = std::size_t{8} << 20;
    for (std::size_t at = 0; at < n; at += kStep) WriteAll(p + at, std::min(kStep, n - at));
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
    Flush();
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
