#include "ui/UserData.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"

namespace ui {

namespace {

// An environment variable's value when it is an absolute path, else nothing: the XDG rules
// have a relative one ignored.
const char* AbsolutePathIn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

// Makes the folder and each missing folder above it, for the user alone (0700), as the XDG
// rules ask of the folders they name; true when the folder itself was made.
bool MakeFolders(const std::filesystem::path& folder, std::error_code& error) {
  std::filesystem::path path;
  bool made = false;
  for (const std::filesystem::path& part : folder) {
    path /= part;
    made = mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
      error.assign(errno, std::generic_category());
      return false;
    }
  }
  return made;
}

}  // namespace

std::string UserDataFolder(std::string_view folderName) {
  if (const char* dataHome = AbsolutePathIn("XDG_DATA_HOME"))
    return std::string(dataHome) + "/" + std::string(folderName);
  std::string base;
  if (const char* home = AbsolutePathIn("HOME"))
    base = home;
  else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
    base = user->pw_dir;
  return base + "/.local/share/" + std::string(folderName);
}

void EnterUserDataFolder(std::string_view folderName, std::initializer_list<const char*> newFiles) {
  const std::filesystem::path folder = UserDataFolder(folderName);
  std::error_code error;
  const bool made = MakeFolders(folder, error);
  if (!error && chdir(folder.c_str()) != 0) error.assign(errno, std::generic_category());
  if (error) throw core::EInOutError(core::ErrnoToInOutCode(error.value()));
  if (!made) return;
  for (const char* name : newFiles) {
    // Never over a file that is there: another copy of the program may have made it meanwhile.
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw core::EInOutError(core::ErrnoToInOutCode(errno));
    if (fd >= 0) close(fd);
  }
}

}  // namespace ui
