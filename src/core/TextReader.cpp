#include "core/TextReader.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "core/ByteMask.h"
#include "core/FilePaths.h"
#include "core/FileSizes.h"
#include "core/SystemCalls.h"

namespace core {

void TextReader::Release() noexcept {
  const int saved = errno;
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  errno = saved;
}

// The bytes in the buffer are followed by a LF and zeros (kPadding), which end every search
// for a line break there; then the masks of the line breaks, up to that LF.
void TextReader::MarkEnd() {
  char* const bytes = buffer_.bytes.get();
  bytes[c_.end] = '\n';
  std::memset(bytes + c_.end + 1, 0, FileBuffer::kPadding - 1);
  for (std::size_t k = 0; k <= c_.end / 64; ++k)
    buffer_.masks[k] = ByteMask<'\n', '\r', kCtrlZ>(bytes + 64 * k);
}

// Refills the buffer; false when no byte is left.
bool TextReader::Fill() {
  if (drained_) return false;
  const ssize_t got = sys::Read(fd_, buffer_.bytes.get(), ReadSize());
  if (got < 0) FailWith(errno);
  c_.pos = 0;
  c_.end = static_cast<std::size_t>(got);
  MarkEnd();
  if (got == 0) drained_ = true;
  return got > 0;
}

void TextReader::SkipRestOfLine() {
  const char* const bytes = buffer_.bytes.get();
  for (;;) {
    if (c_.pos == c_.end && !Fill()) return;
    const char* start = bytes + c_.pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', c_.end - c_.pos));
    if (lf) {
      c_.pos = static_cast<std::size_t>(lf - bytes) + 1;
      return;
    }
    c_.pos = c_.end;
  }
}

void TextReader::SetAtEnd() {
  atEnd_ = true;
  c_.bits = 0;
  c_.reading = false;
}

// The common line, wholly in the buffer and ended by LF or CR LF, is a step through the masks
// and no copy, which TextFile::ReadLn takes inline; everything else (a line across two reads, a
// lone CR, Ctrl-Z, the end) is put together in carry by the loop below.
void TextReader::ReadLine(std::string_view& line) {
  if (c_.Next(line)) return;
  ReadLineSlowly(carry_);
  c_.Rescan();
  line = carry_;
}

void TextReader::ReadLineSlowly(std::string& line) {
  line.clear();
  if (atEnd_) return;
  // One pass over the bytes, stopping only at LF, CR and Ctrl-Z.
  for (;;) {
    if (c_.pos == c_.end && !Fill()) return;
    const char* const base = buffer_.bytes.get();
    const char* const stop = base + c_.end;
    const char* const from = base + c_.pos;
    const char* q = from;
    while (*q != '\n' && *q != '\r' && *q != kCtrlZ) ++q;  // the LF after the bytes stops it
    line.append(from, static_cast<std::size_t>(q - from));
    if (q == stop) {
      c_.pos = c_.end;
      continue;
    }
    c_.pos = static_cast<std::size_t>(q - base);
    if (*q == '\n') {
      ++c_.pos;
      return;
    }
    if (*q == '\r') {  // dropped, whether a LF follows or not
      if (q + 1 < stop && q[1] == '\n') {
        c_.pos += 2;
        return;
      }
      ++c_.pos;
      continue;
    }
    // Ctrl-Z inside a line ends its text; the rest up to the line break is skipped.
    SkipRestOfLine();
    return;
  }
}

int TextReader::UnreadFd() const { return c_.end != 0 || drained_ || atEnd_ ? -1 : fd_; }

bool TextReader::AtEnd() {
  if (atEnd_) return true;
  if (c_.pos == c_.end) {
    if (!Fill()) {
      SetAtEnd();
      return true;
    }
    c_.Rescan();
  }
  if (buffer_.bytes[c_.pos] == kCtrlZ) SetAtEnd();
  return atEnd_;
}

void TextReader::Open(const std::string& name) {
  if (!IsValidName(name)) throw EInOutError(kInvalidFilename, InOutStage::Opening);
  // Only these two steps can find the file missing; from the open on, the file was there, and
  // whatever fails afterwards (ENOENT included) is a failure to read it.
  struct stat st;
  if (sys::Stat(name.c_str(), &st) != 0) FailWith(errno, InOutStage::Opening);
  RefuseUnlessPlain(st);
  if (!BitsAllow(st, kReadBits)) FailWith(EACCES);
  // Not waiting, should a pipe have taken the file's place since: the pipe is then refused
  // below instead of blocking the open until a writer comes.
  fd_ = sys::Open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) FailWith(OpenError(errno), InOutStage::Opening);
  if (sys::Fstat(fd_, &st) != 0) FailWith(errno);
  RefuseUnlessPlain(st);
  // A plain file is read as ever, each read waiting for the disk.
  if (sys::SetBlocking(fd_) != 0) FailWith(errno);
  if (sys::Flock(fd_, LOCK_SH | LOCK_NB) != 0) FailWith(errno);
  buffer_.Ensure();
  c_.base = buffer_.bytes.get();
  c_.masks = buffer_.masks.get();
  c_.pos = c_.end = 0;
  MarkEnd();
  drained_ = atEnd_ = false;
  c_.Rescan();
  c_.reading = true;
}

void TextReader::Finish(FileVersion* version) {
  if (version) {
    struct stat st;
    if (sys::Fstat(fd_, &st) != 0) FailWith(errno);
    *version = VersionOf(fd_, st, buffer_.Room());
  }
  const int f = fd_;
  fd_ = -1;
  if (sys::Close(f) != 0) FailWith(errno);
}

}  // namespace core
