#pragma once
// The main of every GoogleTest program here: each test starts in a fresh empty working folder,
// removed again afterwards, and leaves the core's test hooks (core::testing::…) as they
// normally are, which the main puts back after each test: a test sets a hook and need not
// reset it.
#include <optional>
#include <string>

// Each test program defines this: what the process needs before any test runs, such as the
// application object for the programs that drive windows (common/WindowSetup.cpp); nothing for
// test_core (core/Setup.cpp) and test_datagen.
void PrepareTestProcess(int& argc, char** argv);

// Writes bytes to a file of the current (temporary) working folder.
void WriteFileBytes(const char* name, const std::string& bytes);
// Reads a whole file; an empty optional when it does not exist.
std::optional<std::string> ReadFileBytes(const char* name);
