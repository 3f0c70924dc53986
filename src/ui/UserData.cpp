#include "ui/UserData.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"

namespace ui {

#ifndef _WIN32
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
#endif

#ifdef _WIN32

// Windows: the user's roaming application data, %APPDATA%\<folderName>, where the profile
// keeps programs' files; in UTF-8, as every path of the program.
std::string UserDataFolder(std::string_view folderName) {
  std::wstring base;
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && *appData != L'\0')
    base = appData;
  else if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile != nullptr)
    base = std::wstring(profile) + L"\\AppData\\Roaming";
  const std::u8string path =
      (std::filesystem::path(base) / std::u8string(folderName.begin(), folderName.end()))
          .u8string();
  return std::string(path.begin(), path.end());
}

void EnterUserDataFolder(std::string_view folderName, std::initializer_list<const char*> newFiles) {
  const std::string utf8 = UserDataFolder(folderName);
  const std::filesystem::path folder(std::u8string(utf8.begin(), utf8.end()));
  std::error_code error;
  const bool made = std::filesystem::create_directories(folder, error);
  if (!error) std::filesystem::current_path(folder, error);
  if (error) throw core::EInOutError(error.value());  // a Windows error code
  if (!made) return;
  for (const char* name : newFiles) {
    const HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    else if (GetLastError() != ERROR_FILE_EXISTS)
      throw core::EInOutError(static_cast<int>(GetLastError()));
  }
}

#else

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

#endif

}  // namespace ui
