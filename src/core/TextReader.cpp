#include "core/TextReader.h"

#include <algorithm>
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
  if (hashing_) lineHash_.Add(buffer_.bytes.get(), static_cast<std::size_t>(got));
  lineBytes_ += static_cast<std::uint64_t>(got);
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

int TextReader::UnreadFd() const { return lineBytes_ != 0 || drained_ || atEnd_ ? -1 : fd_; }

void TextReader::ReadWhole(const char* text, std::uint64_t size) {
  wholeRead_ = true;
  wholeBytes_ = size;
  wholeHash_ = {};
  if (hashing_) wholeHash_.Add(text, static_cast<std::size_t>(size));
}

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
  before_ = st;
  hashing_ = TooRecentToTell(VersionFields(st).modifiedNs);
  lineHash_ = wholeHash_ = {};
  lineBytes_ = wholeBytes_ = 0;
  wholeRead_ = false;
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
    struct stat after;
    if (sys::Fstat(fd_, &after) != 0) FailWith(errno);
    // The bytes read are LineSplit's where the lines were not read one by one after all.
    const bool whole = wholeRead_ && lineBytes_ == 0;
    const std::uint64_t size = static_cast<std::uint64_t>(before_.st_size);
    const std::uint64_t read = whole ? wholeBytes_ : lineBytes_;
    FileVersion v = VersionFields(before_);
    v.changedWhileRead =
        !SameState(before_, after) || read > size || ((whole || drained_) && read != size);
    if (hashing_) {
      // What a reading that stopped early (a Ctrl-Z, a Close) left unread is hashed as it is
      // now, so that the hash is of the whole file, as a save compares it.
      ContentHash hash = whole ? wholeHash_ : lineHash_;
      const HashRoom room = buffer_.Room();
      for (std::uint64_t at = read; at < size;) {
        const ssize_t got =
            sys::Pread(fd_, room.data,
                       static_cast<std::size_t>(std::min<std::uint64_t>(room.size, size - at)), at);
        if (got < 0) FailWith(errno);
        if (got == 0) break;  // shorter than it was: changed, and the hash shows it
        hash.Add(room.data, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
      }
      v.hashed = true;
      v.hash = hash.Value();
    }
    *version = v;
  }
  const int f = fd_;
  fd_ = -1;
  if (sys::Close(f) != 0) FailWith(errno);
}

}  // namespace core
