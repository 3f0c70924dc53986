#pragma once
// What the tests of the text files share: reading and writing a file whole through TextFile,
// the names in a folder, the error a call raises, a child process to run a body in, another
// process that holds a file open, and the check that a failed save changed nothing.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/Posix.h"
#include "common/SecondProcess.h"
#include "common/TestMain.h"
#include "core/Errors.h"
#include "core/TextFile.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Reads every line, asking for the end before each one.
inline Lines ReadLines(const char* name) {
  TextFile f(name);
  f.Reset();
  Lines lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  f.Close();
  return lines;
}

// Reads as the rental loader does: the end is asked for only before each group of five.
inline Lines ReadRentals(const char* name) {
  TextFile f(name);
  f.Reset();
  Lines cells;
  while (!f.Eof())
    for (int k = 0; k < 5; ++k) cells.push_back(f.ReadLn());
  f.Close();
  return cells;
}

inline void WriteLines(const char* name, const Lines& lines) {
  TextFile f(name);
  f.Rewrite();
  for (const std::string& line : lines) f.WriteLn(line);
  f.Close();
}

inline std::set<std::string> Entries(const char* folder = ".") {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

struct IoFailure {
  int code = 0;
  std::string message;
};

template <typename F>
inline IoFailure InOutErrorOf(F&& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return {e.ErrorCode(), e.Message()};
  }
  return {0, "(no error)"};
}

#ifdef PROKAT_TEST_FORK
// Runs body in a child process and returns its exit status (body's result).
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int result = 99;
    try {
      result = body();
    } catch (...) {
      result = 98;
    }
    _exit(result);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
}
#endif

#ifdef _WIN32
// Another process that holds a file open, for reading or for writing, until it is destroyed: the
// test program itself, started again (common/SecondProcess.h).
class Holder {
 public:
  Holder(const char* name, bool forWriting) : process_(forWriting ? "write" : "read", name) {}
  bool Held() const { return process_.Ready(); }

 private:
  SecondProcess process_;
};
#else

// Another process that holds a file open, for reading or for writing, until it is destroyed.
class Holder {
 public:
  Holder(const char* name, bool forWriting) {
    int ready[2], quit[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(quit), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(quit[1]);  // so that the parent's close ends the wait below
      char c = 'R';
      {
        TextFile f(name);
        try {
          forWriting ? (void)f.Rewrite() : f.Reset();
        } catch (...) {
          c = 'E';
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(quit[0], &c, 1);
      }  // an unfinished write is discarded here
      _exit(0);
    }
    close(ready[1]);
    close(quit[0]);
    quit_ = quit[1];
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    held_ = c == 'R';
  }
  ~Holder() {
    close(quit_);
    waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int quit_ = -1;
  bool held_ = false;
};
#endif

// A failed write leaves the old file as it was and no temporary file behind.
inline void ExpectUntouched(const char* folder, const std::set<std::string>& entries,
                            const char* file = nullptr, const char* bytes = nullptr) {
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Entries(folder), entries);
  if (file) {
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
}

}  // namespace
}  // namespace core
