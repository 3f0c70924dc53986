/*
 * On Windows, runs this same executable again as another holder or writer of a file. The
 * constructor passes it a mode and a file name and waits for one line of answer; SecondProcessMain
 * opens the file and prints "ready" or "failed". The copy then holds the file until the destructor
 * closes its input, or in save-forever mode writes until it is killed.
 */
#include "common/SecondProcess.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/StartProcess.h"
#include "core/TextFile.h"

int SecondProcessMain(int argc, char** argv) {
  // The program, --second-process, the mode and the file name make four.
  if (argc != 4) return 2;
  const std::string mode = argv[2];
  core::TextFile file(argv[3]);
  try {
    if (mode == "read")
      file.Reset();
    else
      (void)file.Rewrite();
  } catch (...) {
    std::puts("failed");
    std::fflush(stdout);
    return 1;
  }
  if (mode == "save-forever") file.WriteLn("19.06.2015 15:44:26");
  std::puts("ready");
  // Output to a pipe is buffered; unflushed, the line would leave the parent waiting.
  std::fflush(stdout);
  if (mode == "save-forever")
    for (;;) {
      file.WriteLn("3");
      Sleep(1);
    }
  char c;
  // Ends when the parent closes its end of the pipe or is gone itself.
  while (std::fread(&c, 1, 1, stdin) == 1) {
  }
  return 0;  // an unfinished save is dropped as the file closes
}

SecondProcess::SecondProcess(const char* mode, const char* name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, childOut = nullptr, output = nullptr, input = nullptr;
  if (!CreatePipe(&childIn, &input, &inherit, 0) || !CreatePipe(&output, &childOut, &inherit, 0))
    return;
  input_ = input;
  // CreatePipe made both ends inheritable. A child holding the writing end of its own input would
  // never see that input end.
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --second-process ";
  // Characters are widened one by one, which is right for ASCII alone.
  for (const char* p = mode; *p; ++p) command += static_cast<wchar_t>(*p);
  command += L" \"";
  for (const char* p = name; *p; ++p) command += static_cast<wchar_t>(*p);
  command += L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const bool started = StartProcess(self, command.data(), 0, nullptr, &startup, &info);
  CloseHandle(childIn);
  // With our copy open, the reading below would not end if the child died without a line.
  CloseHandle(childOut);
  if (started) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    std::string said;
    char c;
    DWORD got = 0;
    while (ReadFile(output, &c, 1, &got, nullptr) && got == 1 && c != '\n') said += c;
    // Only the beginning is compared, so the CR of a text-mode line does no harm.
    ready_ = said.rfind("ready", 0) == 0;
  }
  CloseHandle(output);
}

SecondProcess::~SecondProcess() {
  if (input_) CloseHandle(input_);
  if (process_) {
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
  }
}

void SecondProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 1);
  // Once the process is gone, its hold on the file is gone too.
  WaitForSingleObject(process_, 30000);
}
#endif
