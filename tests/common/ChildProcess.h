#pragma once
// A child process of a test: a program started with arguments in a folder of the test's, read
// line by line from its standard output with a timeout, given a line on its standard input,
// killed as a crash or a power cut ends a program, and waited for. One body for POSIX
// (posix_spawn, poll, SIGKILL) and one for Windows (CreateProcessW, pipes, TerminateProcess),
// so that the tests that need a second process are the same on both.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// How a child ended: killed (by ChildProcess::Kill, or by itself through EndAsKilled), or with
// an exit status.
struct ChildEnd {
  bool killed = false;
  int status = 0;
  bool operator==(const ChildEnd&) const = default;
};
inline const ChildEnd kExitedWell{false, 0};
inline const ChildEnd kKilled{true, 0};
inline void PrintTo(const ChildEnd& end, std::ostream* out) {
  *out << (end.killed ? std::string("killed") : "exit status " + std::to_string(end.status));
}

class ChildProcess {
 public:
  // Starts program (a path) with args in folder (the current one when empty). Its standard
  // output comes to this process through a pipe, its errors go where this process's go. With
  // pipedInput its standard input is a pipe from this process, else it is empty. Throws
  // std::runtime_error when the program cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder = {}, bool pipedInput = false);
  // Kills it if it still runs, and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next whole line of its output (without the line end), waiting at most timeout; false
  // at the end of the output or when the time ran out.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
  // Writes text to its piped input, then closes the input.
  void WriteAndClose(const std::string& text);
  // Ends it at once, without a word, as a crash would.
  void Kill();
  // Waits for its end, and lets its output and input go (what it printed is read before).
  // Afterwards its process id names no running process for as long as this object lives: on
  // POSIX the id is free, and the system gives it to a new process only once it has gone round
  // all the others; on Windows, which gives an id to a new process as soon as the last handle
  // on the old one is closed, the ended process is held until then.
  ChildEnd Wait();
  // The system's process id.
  long Id() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string buffered_;
};

// A path taken from the folder of the running program (which test programs and their helpers
// share in the build), so that a program names its helpers wherever the build is.
std::string FromThisProgramsFolder(const std::string& relative);

// In a child: whether its standard input is a pipe, from a parent that may hold it back.
bool InputIsPiped();

// In a child: ends this process at once, as ChildProcess::Kill would.
[[noreturn]] void EndAsKilled();
