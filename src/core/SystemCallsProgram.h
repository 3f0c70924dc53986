#pragma once
// The seam's calls about the program's place on the system rather than its files: the user's
// data folder, the display, the user's regional settings and the C library's heap. Declared
// apart from SystemCalls.h, so that the windows' code that asks them takes in none of the file
// calls' POSIX vocabulary; the POSIX bodies are in SystemCallsProgram.cpp, the Win32 ones in
// SystemCallsProgramWin.cpp. None is failed by the fault hook: the tests make the folder's
// calls fail for real (a file where a folder should be, a folder that cannot be entered).
#include <string>
#include <string_view>

namespace core::sys {

// The user's data folder of that name, in UTF-8 (ui/UserData.h says by which rules).
std::string UserDataFolder(std::string_view folderName);
// That folder as the help names it to the user.
std::string UserDataFolderInWords(std::string_view folderName);
// Makes the folder and each missing folder above it, for the user alone, and makes it the
// working folder; made: whether the folder itself was made now. 0, or -1 with errno set (which
// ErrnoToInOutCode turns into the code to report); the working folder stays on a failure.
int EnterFolder(const char* folder, bool& made);
// Makes an empty file of that name unless there is one already, which is left as it is; 0, or
// -1 with errno set.
int MakeEmptyFile(const char* name);

// False when the session names no display for the toolkit to open.
bool DisplayNamed();

// The user's regional settings where the system keeps them itself, in its own notation of the
// formats, and the system's ANSI code page.
struct UserRegion {
  int codePage = 0;
  std::u16string shortDate, longTime, am, pm, decimal;  // empty where there is none
};
// False where the system keeps none of its own: the locale variables say them instead.
bool UserRegionalSettings(UserRegion& region);

// Hands the memory freed at the top of the heap back to the system, where the C library keeps it.
void TrimHeap();
// Where the C library tunes its heap by itself, has every thread allocate from one heap arena
// and maps every big block on its own, so that it is given back whole when freed; unless the
// user chose otherwise.
void TuneHeap();

}  // namespace core::sys
