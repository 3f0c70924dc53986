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
      {2, "File not found"},     {3, "Invalid filename"},  {4, "Too many open files"},
      {5, "File access denied"}, {32, "I/O error 32"},     {112, "I/O error 112"},
      {103, "I/O error 103"},    {1117, "I/O error 1117"},
  };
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
  const struct {
    int err;
    int code;
  } cases[] = {
      {ENOENT, 2},   {ENAMETOOLONG, 3}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},   {EPERM, 5},        {EROFS, 5},   {EISDIR, 5}, {EWOULDBLOCK, 32},
      {ENOSPC, 112}, {EDQUOT, 112},     {EFBIG, 112}, {EIO, 1117}, {EXDEV, 10000 + EXDEV},
  };
  WriteFileBytes("data.txt", "line\r\n");
  static int failWith;
  testing::SetFaultHook([](SysCall call) { return call == SysCall::Read ? failWith : 0; });
  for (const auto& c : cases) {
    failWith = c.err;
    TextFile f("data.txt");
    f.Reset();
    const IoFailure failure = InOutErrorOf([&] { f.ReadLn(); });
    EXPECT_EQ(failure.code, c.code) << c.err;
    EXPECT_EQ(failure.message, InOutErrorMessage(c.code)) << c.err;
    EXPECT_FALSE(f.IsOpen()) << c.err;
  }
}

TEST(Errors, FormatMessagePutsTheTextInByteForByte) {
  EXPECT_EQ(FormatMessage("'%s' is not a valid integer value", "a%sb\xC0"),
            "'a%sb\xC0' is not a valid integer value");
  EXPECT_EQ(FormatMessage("'%s' is not a valid date and time", ""),
            "'' is not a valid date and time");
  EXPECT_EQ(FormatMessage("'%s'", std::string_view("a\0b", 3)), std::string("'a\0b'", 5));
}

}  // namespace
}  // namespace core
