/*
 * Reads and rewrites one named file; the readings and saves share version_, which each opened file
 * is given, and readFailure_, which decides whether a save may start.
 */
#include "ui/LoadedFile.h"

#include "core/Errors.h"
#include "ui/SaveQuestion.h"

namespace ui {

std::unique_ptr<core::TextFile> TLoadedFile::OpenForReading() {
  auto file = std::make_unique<core::TextFile>(name_, &version_);
  try {
    file->Reset();
  } catch (...) {
    ReadFailed(std::current_exception());
  }
  return file;
}

void TLoadedFile::ReadFailed(std::exception_ptr failure) {
  // Assigned whatever the failure: where none is to be kept, an earlier one is dropped too.
  readFailure_ = core::ReadFailureToKeep(failure);
  std::rethrow_exception(failure);
}

void TLoadedFile::Read(const std::function<void(core::TextFile& file)>& read) {
  // Outside the try, as OpenForReading has already passed its own failure to ReadFailed.
  const std::unique_ptr<core::TextFile> file = OpenForReading();
  try {
    read(*file);
    file->Close();
  } catch (...) {
    ReadFailed(std::current_exception());
  }
}

bool TLoadedFile::Save(TObject* asker, const std::function<void(core::TextFile& file)>& write) {
  if (readFailure_) std::rethrow_exception(readFailure_);
  core::TextFile file(name_, &version_);
  if (!RewriteAsking(file, name_, asker)) return false;
  write(file);
  // Not reached when write throws, so a half-written text never replaces the file.
  file.Close();
  return true;
}

}  // namespace ui
