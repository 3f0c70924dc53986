// The Win32 bodies of the seam's calls about the program's place on the system
// (SystemCallsProgram.h).
#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"
#include "core/SystemCalls.h"
#include "core/SystemCallsProgram.h"

namespace core::sys {

namespace {

// The errno value that stands for a Windows error code as it is (core::kWindowsErrorBase).
int FailWith(int code) {
  errno = kWindowsErrorBase + code;
  return -1;
}

// One of the Windows user's regional settings, empty where there is none.
std::u16string UserLocaleInfo(LCTYPE type) {
  wchar_t value[128];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, 128);
  return n > 1 ? std::u16string(reinterpret_cast<const char16_t*>(value),
                                static_cast<std::size_t>(n - 1))
               : std::u16string();
}

}  // namespace

// The user's roaming application data, %APPDATA%\<folderName>, where the profile keeps
// programs' files.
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

std::string UserDataFolderInWords(std::string_view folderName) {
  return "%APPDATA%\\" + std::string(folderName);
}

// The folders get the rights their parent hands down.
int EnterFolder(const char* folder, bool& made) {
  const std::string utf8(folder);
  const std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
  std::error_code error;
  made = std::filesystem::create_directories(path, error);
  if (!error) std::filesystem::current_path(path, error);
  return error ? FailWith(error.value()) : 0;
}

int MakeEmptyFile(const char* name) {
  const HANDLE h =
      CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return 0;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS ? 0 : FailWith(static_cast<int>(error));
}

// Every desktop session has its display.
bool DisplayNamed() { return true; }

// The settings as the user chose them in the Control Panel, and GetACP's code page.
bool UserRegionalSettings(UserRegion& region) {
  region.codePage = static_cast<int>(GetACP());
  region.shortDate = UserLocaleInfo(LOCALE_SSHORTDATE);
  region.longTime = UserLocaleInfo(LOCALE_STIMEFORMAT);
  region.am = UserLocaleInfo(LOCALE_S1159);
  region.pm = UserLocaleInfo(LOCALE_S2359);
  region.decimal = UserLocaleInfo(LOCALE_SDECIMAL);
  return true;
}

// The Windows C library has no such calls (malloc_trim, mallopt): nothing to tune.
void TrimHeap() {}
void TuneHeap() {}

}  // namespace core::sys
#endif  // _WIN32
