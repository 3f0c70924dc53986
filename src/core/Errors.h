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

// The platform's input/output error codes. The first four have messages of their own; any
// other code N shows as "I/O error N".
inline constexpr int kFileNotFound = 2;        // "File not found"
inline constexpr int kInvalidFilename = 3;     // "Invalid filename"
inline constexpr int kTooManyOpenFiles = 4;    // "Too many open files"
inline constexpr int kAccessDenied = 5;        // "File access denied"
inline constexpr int kInvalidHandle = 6;       // a descriptor that is not open
inline constexpr int kSharingViolation = 32;   // another program holds the file
inline constexpr int kFileExists = 80;         // the file exists
inline constexpr int kFileNotOpen = 103;       // a text file not open
inline constexpr int kNotOpenForInput = 104;   // a text file not open for reading
inline constexpr int kNotOpenForOutput = 105;  // a text file not open for writing
inline constexpr int kDiskFull = 112;          // no room left on the disk
inline constexpr int kDeviceError = 1117;      // the device failed to read or write
inline constexpr int kTooManyLinks = 1921;     // too many symbolic links on the way
inline constexpr int kOtherErrno = 10000;      // plus the errno value of any other failure
// On Windows, a system error code as the errno value kWindowsErrorBase + code, which stands
// for that code itself (no POSIX errno value comes near it).
inline constexpr int kWindowsErrorBase = 1 << 24;

// Where a failure of a text file happened: opening it found nothing under its name, or
// anything else (a read, a write, a close, an open that found the file and failed).
enum class InOutStage { Opening, Other };

// An input/output failure of a text file, with the platform's error code (above).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code, InOutStage stage = InOutStage::Other);
  int ErrorCode() const noexcept { return code_; }
  // True when the file did not exist when it was opened: the only failure that loses nothing
  // when the file is written afterwards.
  bool MissingAtOpen() const noexcept {
    return code_ == kFileNotFound && stage_ == InOutStage::Opening;
  }

 private:
  int code_;
  InOutStage stage_;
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
// failure. Nothing (an empty pointer) for a file that was missing when it was opened: a missing
// file loses nothing when it is created. A file that vanished or failed with "File not found"
// after it was opened is kept as any other failure.
std::exception_ptr ReadFailureToKeep(std::exception_ptr failure);

// Replaces the first "%s" of a message pattern with text, byte for byte.
std::string FormatMessage(std::string_view pattern, std::string_view text);

}  // namespace core
