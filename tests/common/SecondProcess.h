#pragma once
// Windows: another running copy for the tests, made of the test program itself started again
// with --second-process (TestMain.cpp runs SecondProcessMain for it): it opens a file as the
// program does and holds it until told to end, or until it is killed.
#ifdef _WIN32
// No <windows.h> here: its macros (FormatMessage...) would meet the program's own names.

// The second process's side: "--second-process MODE NAME", MODE one of read (the file read),
// write (a save begun) and save-forever (a save that writes on until it is killed). Says "ready"
// on its output once the file is held, then waits for its input to end.
int SecondProcessMain(int argc, char** argv);

// The first process's side.
class SecondProcess {
 public:
  SecondProcess(const char* mode, const char* name);
  ~SecondProcess();
  SecondProcess(const SecondProcess&) = delete;
  SecondProcess& operator=(const SecondProcess&) = delete;
  bool Ready() const { return ready_; }
  unsigned long Id() const { return id_; }
  // Ends it as a crash or a power cut would: at once, without a word (TerminateProcess).
  void Kill();

 private:
  void* process_ = nullptr;
  unsigned long id_ = 0;
  void* input_ = nullptr;  // our end of its input; closing it tells it to end
  bool ready_ = false;
};
#endif
