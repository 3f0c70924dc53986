#include "ui/UserData.h"

#include <cerrno>

#include "core/Errors.h"
#include "core/SystemCallsProgram.h"

namespace ui {

std::string UserDataFolder(std::string_view folderName) {
  return core::sys::UserDataFolder(folderName);
}

std::string UserDataFolderInWords(std::string_view folderName) {
  return core::sys::UserDataFolderInWords(folderName);
}

void EnterUserDataFolder(std::string_view folderName, std::initializer_list<const char*> newFiles) {
  const std::string folder = UserDataFolder(folderName);
  bool made = false;
  if (core::sys::EnterFolder(folder.c_str(), made) != 0)
    throw core::EInOutError(core::ErrnoToInOutCode(errno));
  if (!made) return;
  // Never over a file that is there: another copy of the program may have made it meanwhile.
  for (const char* name : newFiles)
    if (core::sys::MakeEmptyFile(name) != 0) throw core::EInOutError(core::ErrnoToInOutCode(errno));
}

}  // namespace ui
