#pragma once
// The helper program (helper/Helper.cpp) as a child process in a folder of its own: started,
// read line by line from its output, killed, waited for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Posix.h"

extern char** environ;

namespace robust {

class Child {
 public:
  // Starts the helper with args in folder; its standard output comes to us through a pipe, its
  // errors go where ours go. With hold, its standard input is a pipe from us, and it waits after
  // loading until Go; without, its input is empty.
  Child(const std::vector<std::string>& args, const std::string& folder, bool hold = false) {
    int pipeFds[2], inFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (hold && ::pipe2(inFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (hold)
      posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);
    else
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> all{PROKAT_ROBUST_HELPER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (hold) {
      ::close(inFds[0]);
      in_ = inFds[1];
    }
    if (rc != 0) {
      ::close(out_);
      throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(rc));
    }
  }
  ~Child() {
    if (pid_ > 0) {
      Kill();
      Wait();
    }
    if (out_ >= 0) ::close(out_);
    if (in_ >= 0) ::close(in_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next whole line of output, waiting at most timeout; false at the end of the output or
  // when the time ran out.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::size_t lf = buffered_.find('\n');
      if (lf != std::string::npos) {
        line = buffered_.substr(0, lf);
        buffered_.erase(0, lf + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(out_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Lets a held copy go on.
  void Go() {
    (void)!::write(in_, "\n", 1);
    ::close(in_);
    in_ = -1;
  }

  void Kill() { ::kill(pid_, SIGKILL); }

  // Waits for the end; the exit status as waitpid gives it.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string buffered_;
};

}  // namespace robust
