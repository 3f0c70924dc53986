#pragma once
// The program's text files: one value per line, CR LF written after every line, LF or CR LF
// accepted when reading, bytes unchanged. Opened by the bare name given, relative to the
// current working folder.
//
// Writing never touches the target until Close: the lines go to a temporary file beside it,
// which Close flushes to disk and renames over the target in one step. A failure anywhere
// before that leaves the target as it was and removes the temporary file.
//
// Sharing: a file open for reading holds a shared advisory lock, one open for writing an
// exclusive one (on the file it replaces, where that exists), never waiting; a lock that cannot
// be had is error 32.
//
// Every failure raises EInOutError and releases the file first (RAII): the handler that failed
// need not close it. Reset and Rewrite close a file that is still open; Close on a closed file
// does nothing; reading or writing a file not open that way raises 103, 104 or 105.
#include <memory>
#include <string>
#include <string_view>

namespace core {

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
  bool Eof();
  // The next line without its line break; an empty text past the end.
  void ReadLn(std::string& line);
  // The same as a view of the file's own buffer, valid until the next call on this file: the
  // load copies each line straight into the table.
  void ReadLn(std::string_view& line);
  std::string ReadLn();
  // The text's bytes, then CR LF.
  void WriteLn(std::string_view text);
  // Reading: releases the file. Writing: flushes, syncs and replaces the target.
  void Close();
  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace core
