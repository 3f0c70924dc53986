#pragma once
// A file a window reads into its controls and saves them back to ("data.txt" for the main
// window's table, "types.txt" for the type dialog's list), and the rule that keeps the file
// whole: a reading that left the window short of the file (any failure but a missing file's)
// is kept, and every save raises it again instead of writing over the file; a save asks before
// it replaces a file another program changed (or made) since this one read or saved it.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/TextFile.h"

namespace ui {

class TObject;

class TLoadedFile {
 public:
  explicit TLoadedFile(std::string name) : name_(std::move(name)) {}
  TLoadedFile(const TLoadedFile&) = delete;
  TLoadedFile& operator=(const TLoadedFile&) = delete;

  const std::string& Name() const { return name_; }

  // Opens the file for reading (TextFile::Reset), its version to be kept here when the reader
  // closes it. A failure goes through ReadFailed.
  std::unique_ptr<core::TextFile> OpenForReading();
  // Keeps a failure of the reading unless it is a missing file's, and raises it.
  [[noreturn]] void ReadFailed(std::exception_ptr failure);
  // Opens the file for reading, hands it to read and closes it; a failure goes through
  // ReadFailed.
  void Read(const std::function<void(core::TextFile& file)>& read);
  // Raises a kept reading failure again; otherwise opens the file for writing, asking first
  // where it changed (RewriteAsking), hands it to write and closes it, which replaces the file.
  // The question box belongs to asker, the window that saves. False when the user answered
  // "Нет": nothing was written.
  bool Save(TObject* asker, const std::function<void(core::TextFile& file)>& write);

 private:
  std::string name_;
  std::exception_ptr readFailure_;
  // The file as the reading found it or the last save wrote it.
  core::FileVersion version_;
};

}  // namespace ui
