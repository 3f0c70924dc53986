#ifndef _WIN32
#include "core/SystemCallsProgram.h"

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace core::sys {

namespace {

// An environment variable's value when it is an absolute path, else nothing: the XDG rules
// have a relative one ignored.
const char* AbsolutePathIn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// $XDG_DATA_HOME/<folderName>, else <home>/.local/share/<folderName>.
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

std::string UserDataFolderInWords(std::string_view folderName) {
  const std::string name(folderName);
  return "$XDG_DATA_HOME/" + name + " (~/.local/share/" + name + ")";
}

// Each folder made for the user alone (0700), whatever the umask, as the XDG rules ask of the
// folders they name.
int EnterFolder(const char* folder, bool& made) {
  std::filesystem::path path;
  made = false;
  for (const std::filesystem::path& part : std::filesystem::path(folder)) {
    path /= part;
    made = mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return -1;
  }
  return chdir(folder);
}

int MakeEmptyFile(const char* name) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? 0 : -1;
  close(fd);
  return 0;
}

bool DisplayNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

bool UserRegionalSettings(UserRegion&) { return false; }

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void TuneHeap() {
#if defined(M_ARENA_MAX)
  // glibc gives every thread that allocates an arena of its own, reserving 64 MiB of address
  // space each: a load on eight threads took half a gigabyte before it read a byte, and the
  // threads tried at start, which allocate as they end, took a quarter. One arena serves all;
  // the load's threads allocate little, in big blocks. Unless the user chose.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 1);
#endif
#if defined(M_MMAP_THRESHOLD)
  // glibc raises the size from which a block is mapped on its own to that of every mapped block
  // freed (up to 32 MiB), and keeps up to twice that of freed heap: once a sort of a million
  // rows had given its keys back, the next blocks of a few MiB came from the heap and stayed
  // resident when freed, a third of the register's size that every later step carried. A fixed
  // threshold (glibc's own first one) maps every block from 128 KiB on, given back whole when it
  // is freed.
  if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace core::sys
#endif  // !_WIN32
