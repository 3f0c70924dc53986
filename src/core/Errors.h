#pragma once
// The program's failures: every handler that fails throws one of these, and the form layer's
// guard shows its message in the error box. Messages are byte strings in the ANSI code page
// (a conversion error quotes a cell's text byte for byte).
#include <exception>
#include <string>
#include <string_view>

namespace core {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

// An input/output failure of a text file, with the platform's error code:
// 2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// any other code N "I/O error N" (32 another program holds the file, 112 the disk is full).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int ErrorCode() const noexcept { return code_; }

 private:
  int code_;
};

// A text that does not convert to a number or a date-time.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The message of an input/output error code, as EInOutError shows it.
std::string InOutErrorMessage(int code);

// The platform's error code for a system errno value (see Errors.cpp for the table).
int ErrnoToInOutCode(int err);

// What a reader keeps of its failure to read a file that it may replace later, to raise again
// instead of replacing it: the file would otherwise be overwritten by the part read before the
// failure. Nothing (an empty pointer) for "File not found": a missing file loses nothing when it
// is created.
std::exception_ptr ReadFailureToKeep(std::exception_ptr failure);

// Replaces the first "%s" of a message pattern with text, byte for byte.
std::string FormatMessage(std::string_view pattern, std::string_view text);

}  // namespace core
