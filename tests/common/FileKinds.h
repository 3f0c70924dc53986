#pragma once
// Things that are no plain files, as tests put them under the names of the program's files: a
// socket, made here, and what kind of thing a name is.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/un.h>
#endif
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/Posix.h"

#ifdef PROKAT_TEST_FIFO
// A socket named name, left behind in the folder as a program that ended leaves one.
inline void MakeSocket(const char* name) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(s);
}

#endif

// Whether a file is hidden as the platform hides files: its name begins with a dot, and on
// Windows the hidden attribute is set (common/FileKinds.cpp).
bool HiddenFile(const std::filesystem::path& path);

// What kind of thing a name is, without following a symbolic link, and where a link points.
inline std::string KindOf(const char* name) {
  std::error_code error;
  const std::filesystem::file_status st = std::filesystem::symlink_status(name, error);
  if (error || !std::filesystem::exists(st)) return "missing";
  if (std::filesystem::is_symlink(st))
    return "link to " + std::filesystem::read_symlink(name).string();
  if (std::filesystem::is_fifo(st)) return "pipe";
  if (std::filesystem::is_socket(st)) return "socket";
  if (std::filesystem::is_directory(st)) return "folder";
  if (std::filesystem::is_regular_file(st)) return "file";
  return "other";
}
