// A system call failing at any step of a save or a reading: the error it raises, the file
// released, the old file kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/FaultInjection.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

// The fault hook: fails the chosen call with the chosen errno, after letting `skip` of them
// through.
SysCall failCall;
int failErrno = 0;
int failSkip = 0;
int FailChosenCall(SysCall call) {
  if (call != failCall) return 0;
  return failSkip-- > 0 ? 0 : failErrno;
}

class SystemCallFailure : public ::testing::Test {
 protected:
  static void Inject(SysCall call, int err, int skip = 0) {
    failCall = call;
    failErrno = err;
    failSkip = skip;
    testing::SetFaultHook(&FailChosenCall);
  }
};

TEST_F(SystemCallFailure, AFailureAtAnyStepOfASaveKeepsTheOldFile) {
  const struct {
    const char* what;
    SysCall call;
    int err;
    int skip;
    int code;
  } cases[] = {
      {"write", SysCall::Write, EIO, 0, kDeviceError},
      {"write, disk full", SysCall::Write, ENOSPC, 1, kDiskFull},
      {"fsync", SysCall::Fsync, EIO, 0, kDeviceError},
      {"close", SysCall::Close, EIO, 0, kDeviceError},
      {"rename", SysCall::Rename, EXDEV, 0, kOtherErrno + EXDEV},
      {"creating the temporary file", SysCall::Open, ENOSPC, 1, kDiskFull},
      {"lock", SysCall::Flock, EWOULDBLOCK, 0, kSharingViolation},
      {"permissions", SysCall::Fchmod, EIO, 0, kDeviceError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("data.txt~");  // the last case's backup
    WriteFileBytes("data.txt", "old\r\n");
    TextFile f("data.txt");
    Inject(c.call, c.err, c.skip);
    const IoFailure failure = InOutErrorOf([&] {
      f.Rewrite();
      for (int i = 0; i < 100000; ++i) f.WriteLn("19.06.2015 15:44:26");
      f.Close();
    });
    testing::SetFaultHook(nullptr);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, InOutErrorMessage(c.code));
    EXPECT_FALSE(f.IsOpen());
    ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
    // The failing path released the lock: the file can be written again at once.
    WriteLines("data.txt", {"ok"});
    EXPECT_EQ(ReadFileBytes("data.txt"), "ok\r\n");
  }
}

TEST_F(SystemCallFailure, AReadFailureReleasesTheFile) {
  WriteFileBytes("data.txt", "1\r\n2\r\n");
  TextFile f("data.txt");
  f.Reset();
  Inject(SysCall::Read, EIO);
  const IoFailure failure = InOutErrorOf([&] { f.ReadLn(); });
  testing::SetFaultHook(nullptr);
  EXPECT_EQ(failure.code, kDeviceError);
  EXPECT_EQ(failure.message, "I/O error 1117");
  EXPECT_FALSE(f.IsOpen());
  WriteLines("data.txt", {"new"});  // no lock is left behind
  EXPECT_EQ(ReadLines("data.txt"), Lines{"new"});
}

}  // namespace
}  // namespace core
