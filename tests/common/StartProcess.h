#pragma once
// A child process started on Windows for a test.
#ifdef _WIN32
#include <windows.h>

// CreateProcessW with inherited handles, tried again a few times where Wine refuses the start
// with its internal error (1359), as it now and then does while many processes start and end
// around it: the same start a moment later goes through. Nothing of the program under test is
// involved in starting it. False, with GetLastError, when it was not started.
inline bool StartProcess(const wchar_t* program, wchar_t* command, DWORD flags,
                         const wchar_t* folder, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessW(program, command, nullptr, nullptr, TRUE, flags, nullptr, folder, startup,
                       info))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) return false;
    Sleep(50u << attempt);
  }
}
#endif
