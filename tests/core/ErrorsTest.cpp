/*
 * Checks how error codes and their messages reach the caller, and how a text is put into a
 * message. EInOutError is first built directly from each code. Then a fault hook makes the read of
 * an open file fail, so the code comes from errno through TextFile. Both tests compare against
 * InOutErrorMessage, so an exception and a direct lookup must agree.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "core/Errors.h"
#include "core/FaultInjection.h"
#include "core/TextFile.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

TEST(Errors, InOutErrorsCarryThePlatformsMessages) {
  const struct {
    int code;
    const char* message;
  } cases[] = {
      {kFileNotFound, "File not found"},
      {kInvalidFilename, "Invalid filename"},
      {kTooManyOpenFiles, "Too many open files"},
      {kAccessDenied, "File access denied"},
      {kSharingViolation, "I/O error 32"},
      {kDiskFull, "I/O error 112"},
      {kFileNotOpen, "I/O error 103"},
      {kDeviceError, "I/O error 1117"},
  };
  // A code without words of its own shows its number, as 112 does in "I/O error 112".
  for (const auto& c : cases) {
    const EInOutError e(c.code);
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_STREQ(e.what(), c.message);
    EXPECT_EQ(InOutErrorMessage(c.code), c.message);
  }
}

// What a file call that the system fails reports: a read of an open file failing with each
// errno raises the platform's code and its message.
TEST(Errors, SystemErrorsMapToThePlatformsCodes) {
  // EXDEV stands for errnos with no code of their own: they are reported as kOtherErrno plus the
  // errno, so the number is not lost.
  const struct {
    int err;
    int code;
  } cases[] = {
      {ENOENT, kFileNotFound},      {ENAMETOOLONG, kInvalidFilename},
      {ENOTDIR, kInvalidFilename},  {EMFILE, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles},  {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},       {EROFS, kAccessDenied},
      {EISDIR, kAccessDenied},      {EWOULDBLOCK, kSharingViolation},
      {ENOSPC, kDiskFull},
#ifdef EDQUOT
      {EDQUOT, kDiskFull},
#endif
      {EFBIG, kDiskFull},           {EIO, kDeviceError},
      {EXDEV, kOtherErrno + EXDEV},
  };
  WriteFileBytes("data.txt", "line\r\n");
  // Static, so that the hook's lambda can read it without a capture.
  static int failWith;
  testing::SetFaultHook([](SysCall call) { return call == SysCall::Read ? failWith : 0; });
  for (const auto& c : cases) {
    failWith = c.err;
    TextFile f("data.txt");
    // Opening must succeed with the hook already set: it fails only SysCall::Read, and Reset runs
    // outside InOutErrorOf.
    f.Reset();
    const IoFailure failure = InOutErrorOf([&] { f.ReadLn(); });
    EXPECT_EQ(failure.code, c.code) << c.err;
    EXPECT_EQ(failure.message, InOutErrorMessage(c.code)) << c.err;
    EXPECT_FALSE(f.IsOpen()) << c.err;
  }
}

TEST(Errors, FormatMessagePutsTheTextInByteForByte) {
  // The inserted text has its own %s, which must not be filled in again, and a byte that is not
  // valid UTF-8.
  EXPECT_EQ(FormatMessage("'%s' is not a valid integer value", "a%sb\xC0"),
            "'a%sb\xC0' is not a valid integer value");
  EXPECT_EQ(FormatMessage("'%s' is not a valid date and time", ""),
            "'' is not a valid date and time");
  // Explicit lengths carry the zero byte through: three bytes of text and two quotes make five.
  EXPECT_EQ(FormatMessage("'%s'", std::string_view("a\0b", 3)), std::string("'a\0b'", 5));
}

}  // namespace
}  // namespace core
