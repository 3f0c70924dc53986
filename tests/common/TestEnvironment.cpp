#include "TestEnvironment.h"

#include <cstdlib>

#include "Posix.h"

void SetTestEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "", 1);
  setenv("LANG", "C", 1);
}

// LeakSanitizer, in the sanitizer builds, reads its suppressions here: allocations that the
// system libraries keep for the life of the process and never free, reported at exit in every
// program that shows a window. Nothing of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
