#pragma once
// The helper program (helper/Helper.cpp, built beside the test program) as a child process in
// a folder of its own: started, read line by line from its output, let go, killed, waited for.
#include <string>
#include <vector>

#include "common/ChildProcess.h"

namespace robust {

class Child : public ChildProcess {
 public:
  // Starts the helper with args in folder. With hold, its standard input is a pipe from us, and
  // it waits after loading until Go; without, its input is empty.
  Child(const std::vector<std::string>& args, const std::string& folder, bool hold = false)
      : ChildProcess(FromThisProgramsFolder(PROKAT_ROBUST_HELPER), args, folder, hold) {}

  // Lets a held copy go on.
  void Go() { WriteAndClose("\n"); }
};

}  // namespace robust
