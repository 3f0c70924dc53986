#pragma once
// Shared by the three test programs.
#include <optional>
#include <string>

// Each layer's test program defines this (tests/<layer>/Setup.cpp): what the process needs
// before any test runs, such as the application object for the window tests.
void PrepareTestProcess(int& argc, char** argv);

// The folder of the small fixture files under tests/data.
const char* TestDataDir();

// Writes bytes to a file of the current (temporary) working folder.
void WriteFileBytes(const char* name, const std::string& bytes);
// Reads a whole file; an empty optional when it does not exist.
std::optional<std::string> ReadFileBytes(const char* name);
