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
// The temporary file may be opened by its owner alone until it has the target's rights: its
// group (and owner, for root), mode, access control list and extended attributes, each kept
// where the file system can keep it. A big file is written past the page cache once a write
// through it is slow, and a big block that lies in memory as it will in the file always is.
// Rewrite first removes the temporary files that killed saves of the same target left (their
// process has ended and no writer holds them), and nothing else; failing to is no failure.
//
// Sharing: a file open for reading holds a shared advisory lock, one open for writing an
// exclusive one (on the file it replaces, where that exists), never waiting; a lock that cannot
// be had is error 32.
//
// Saving over another program's change: a file made with a FileVersion keeps in it what its
// reading or its save last found the file to be (its device, inode, size and modification
// time, and its content's hash where the time stamp is too close to tell a later change by).
// A reading's version is the file as it was before its first byte was read, with the hash of
// the bytes read; a file that changed before its last byte was read is kept as changed.
// Rewrite then compares the file it would replace with that, under the lock, and opens nothing
// when another program has changed, replaced or created it since: it returns what it found
// instead, and the caller asks the user. A file deleted since is saved as one that never was.
//
// Backup: a save that replaces a file keeps the replaced one as "NAME~" beside it, one
// generation: a hard link to it is made and renamed over the old "NAME~" before the new file
// is renamed into place, so that at every moment "NAME" and "NAME~" are whole versions and,
// once a save is done, "NAME~" is the file it replaced. Where the file system has no hard
// links, "NAME~" is a copy of the old file, synced before it takes that name. A version read
// while the file was missing keeps the "NAME~" then beside it: its saves never replace it.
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

#include "core/ByteMask.h"  // kCtrlZ
#include "core/CopyBytes.h"
#include "core/LineSplit.h"

namespace core {

// What a file was when this program last read or saved it (see TextFile).
struct FileVersion {
  bool known = false;   // nothing read or saved yet: any file may be replaced
  bool exists = false;  // the file was missing
  bool saved = false;   // this program wrote it, rather than read it
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;  // the modification time, in nanoseconds since 1970
  // The content's hash, taken where the modification time was too close to the moment it was
  // read or saved for a later change to be sure to show in it.
  bool hashed = false;
  std::uint64_t hash = 0;
  // The file changed while it was read: what was read may be neither version, and no file is
  // taken for what was read.
  bool changedWhileRead = false;
  // The file was missing when it was read, and its backup was there (this device, inode and
  // status change time, which tells it from a later file of the same inode): what is left of an
  // earlier register, which no save of this version replaces.
  bool backupKept = false;
  std::uint64_t backupDevice = 0, backupInode = 0;
  std::int64_t backupChangedNs = 0;
};

// What Rewrite found in place of the version it was given.
enum class FileChange {
  None,     // the same file, or none where there was none, or the file is gone
  Changed,  // another file, or the same one changed
  Created,  // a file where there was none
};

class TextFile {
 public:
  TextFile();
  explicit TextFile(std::string name);
  // A file whose version is kept in *version: set by a reading that opened the file, or found
  // it missing, when it ends (Close) and by every save; compared with by every Rewrite.
  TextFile(std::string name, FileVersion* version);
  ~TextFile();  // releases the file; an unfinished write is discarded (target unchanged)
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens for reading; the file must exist.
  void Reset();
  // Opens for writing; the target is replaced by what is written once Close succeeds. With a
  // kept version, the target is first compared with it (or with the version found last, once
  // AcceptFound was called): on a difference nothing is opened and the difference is returned.
  FileChange Rewrite();
  // After Rewrite returned a change: the next Rewrite replaces the file it found, if that is
  // still what is there.
  void AcceptFound();
  // The version kept, or nullptr.
  const FileVersion* Version() const;
  // True when no byte is left or the next byte is Ctrl-Z (byte 26).
  bool Eof() {
    if (cursor_.reading && cursor_.pos < cursor_.end && cursor_.base[cursor_.pos] != kCtrlZ)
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
  // Writes the text's bytes, then CR LF.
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
  // Bytes as they are, their lines already ended by CR LF: a big block goes to the file from
  // where it lies, without a copy; where it lies in memory as it will in the file, block for
  // block (a loaded file's rows written back in their place), past the page cache too, in
  // pieces on a thread of its own, and a block right after it in memory continues it. The bytes
  // must stay as they are until Close or the next call that writes anything else.
  void WriteBytes(std::string_view bytes);
  // Reading: releases the file. Writing: flushes, syncs and replaces the target.
  void Close();
  bool IsOpen() const;

 private:
  struct Impl;
  friend class TextReader;  // reads through the cursor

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

}  // namespace core
