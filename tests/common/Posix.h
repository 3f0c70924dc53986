#pragma once
// The one place that says which tests of POSIX-only matters a build has. The Windows build
// (MinGW, run under Wine) compiles these cases out, by what they need:
//   PROKAT_TEST_FORK         a child process made by fork: the leftovers of ended and running
//                            writers (a second holder of a file and a killed save have their
//                            Windows form, common/SecondProcess.h and core/WindowsFilesTest.cpp;
//                            the robustness tests' second copies, kills and ended processes
//                            are common/ChildProcess.h, on both)
//   PROKAT_TEST_FIFO         a named pipe, a socket or a device in a file's place (of the
//                            hostile files, Windows has a folder alone)
//   PROKAT_TEST_PERMISSIONS  the permission bits (chmod) and root's own checks, and symbolic
//                            links followed by a save
//   PROKAT_TEST_RLIMIT       the resource limits (setrlimit: open files, address space)
//   PROKAT_TEST_SHARED_WRITES another program writing to a file while this one reads it (on
//                            Windows a file being read is shared with readers only, so such a
//                            write is refused: FileSharing shows that; so a reader beside two
//                            saving copies leaves them room between its reads)
//   PROKAT_TEST_SVG_ICON     the window icon drawn from the SVG built in (the cross Qt has no
//                            SVG image plugin: on Windows the windows take the program's own
//                            icon resource)
//   PROKAT_TEST_POSIX_LOCALE the locale variables (LC_ALL, LC_TIME...) as the regional settings
//                            (Windows has its own test: the user's regional settings)
//   PROKAT_TEST_XDG          the XDG rules of the user's data folder (Windows has its own
//                            test: %APPDATA%)
//   PROKAT_TEST_DISPLAY      the program's check of its display: DISPLAY and WAYLAND_DISPLAY
//                            unset, or naming a server that cannot be reached (Windows has no
//                            such check: every desktop session has its display)
//   PROKAT_TEST_DEV_FULL     /dev/full, the device that is always full, as the program's output
//                            (on Windows an output opened for reading alone takes its place)
// The test files and programs the Windows build leaves out whole (the session manager, the
// installation and desktop tests; the first start has a Windows form of its own there) are
// named in tests/CMakeLists.txt. An errno the C library lacks (MinGW's has no ESTALE) leaves out
// its table entry by #ifdef of its own. Elsewhere the tests' few POSIX calls have Windows
// counterparts here (setenv, unsetenv, mkdtemp, flock).
#ifdef _WIN32
#include <direct.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

// A hold on a file as another program takes it: on Windows the share mode of its handle, which
// the core's back end sets for flock (SystemCallsWin.cpp).
#ifndef LOCK_SH
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#endif
int flock(int fd, int operation);

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Fills the template's trailing XXXXXX and makes the folder.
inline char* mkdtemp(char* pattern) {
  const std::size_t n = std::strlen(pattern);
  if (n < 6) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = n - 6; i < n; ++i) pattern[i] = kChars[random() % (sizeof kChars - 1)];
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
#else
#define PROKAT_TEST_FORK 1
#define PROKAT_TEST_FIFO 1
#define PROKAT_TEST_PERMISSIONS 1
#define PROKAT_TEST_RLIMIT 1
#define PROKAT_TEST_SHARED_WRITES 1
#define PROKAT_TEST_XDG 1
#define PROKAT_TEST_POSIX_LOCALE 1
#define PROKAT_TEST_SVG_ICON 1
#define PROKAT_TEST_DISPLAY 1
#define PROKAT_TEST_DEV_FULL 1
#endif
