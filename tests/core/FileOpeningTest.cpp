// Opening a text file: the codes and messages of what cannot be opened, only plain files, the
// limit on open files, and calls on a file that is not open the way they need.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "common/FileKinds.h"
#include "common/Posix.h"
#include "core/FaultInjection.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

TEST(FileOpening, OpeningFailuresCarryTheirCodesAndMessages) {
  const std::string longName(300, 'n');
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::string name;
    bool forWriting;
    int code;
    const char* message;
  } cases[] = {
      {"missing file", [] {}, "data.txt", false, kFileNotFound, "File not found"},
      {"missing folder", [] {}, "nowhere/data.txt", false, kFileNotFound, "File not found"},
      {"empty name", [] {}, "", false, kInvalidFilename, "Invalid filename"},
      {"empty name, writing", [] {}, "", true, kInvalidFilename, "Invalid filename"},
      {"name too long", [] {}, longName, false, kInvalidFilename, "Invalid filename"},
      {"name too long, writing", [] {}, longName, true, kInvalidFilename, "Invalid filename"},
      {"file under a file", [] { WriteFileBytes("plain", "x"); }, "plain/data.txt", false, 3,
       "Invalid filename"},
#ifdef PROKAT_TEST_PERMISSIONS
      {"no read permission",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         fs::permissions("data.txt", fs::perms::owner_write);
       },
       "data.txt", false, kAccessDenied, "File access denied"},
#endif
      {"read-only file",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         fs::permissions("data.txt", fs::perms::owner_read | fs::perms::group_read);
       },
       "data.txt", true, kAccessDenied, "File access denied"},
      {"folder in the file's place, reading", [] { fs::create_directory("data.txt"); }, "data.txt",
       false, kAccessDenied, "File access denied"},
      {"folder in the file's place, writing", [] { fs::create_directory("data.txt"); }, "data.txt",
       true, kAccessDenied, "File access denied"},
#ifdef PROKAT_TEST_FIFO
      {"pipe in the file's place, writing", [] { ASSERT_EQ(mkfifo("data.txt", 0644), 0); },
       "data.txt", true, kAccessDenied, "File access denied"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("data.txt");
    fs::remove_all("plain");
    c.setUp();
    const auto before = Entries();
    const auto content = fs::is_regular_file("data.txt") ? ReadFileBytes("data.txt") : std::nullopt;
    TextFile f(c.name);
    const IoFailure failure = InOutErrorOf([&] { c.forWriting ? (void)f.Rewrite() : f.Reset(); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, c.message);
    EXPECT_FALSE(f.IsOpen());
    fs::permissions("data.txt", fs::perms::owner_all, fs::perm_options::add,
                    *std::make_unique<std::error_code>());
    EXPECT_EQ(Entries(), before);
    if (content) {
      EXPECT_EQ(ReadFileBytes("data.txt"), content);
    }
  }
}

#ifdef PROKAT_TEST_FIFO
// A pipe, a socket or a device as the file, directly or through a symbolic link, and also when
// one takes the plain file's place between the checks and the open: refused at once, as a
// folder is, with nothing read from it and nothing in the folder changed.
TEST(FileOpening, OnlyPlainFilesAreReadOrReplaced) {
  static std::function<void()> swap;  // run by the hook just before the first open
  const struct {
    const char* what;
    std::function<void()> setUp;
    const char* name;
  } cases[] = {
      {"a pipe nobody writes", [] { ASSERT_EQ(mkfifo("data.txt", 0644), 0); }, "data.txt"},
      {"a socket", [] { MakeSocket("data.txt"); }, "data.txt"},
      {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "data.txt"); }, "data.txt"},
      {"a link to a pipe",
       [] {
         ASSERT_EQ(mkfifo("pipe", 0644), 0);
         fs::create_symlink("pipe", "data.txt");
       },
       "data.txt"},
      {"/dev/null by its name", [] {}, "/dev/null"},
      {"a pipe in the file's place just before the open",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         swap = [] {
           fs::remove("data.txt");
           mkfifo("data.txt", 0644);
         };
       },
       "data.txt"},
      {"a socket in the file's place just before the open",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         swap = [] {
           fs::remove("data.txt");
           MakeSocket("data.txt");
         };
       },
       "data.txt"},
  };
  for (const bool forWriting : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (forWriting ? ", writing" : ", reading"));
      fs::remove("data.txt");
      fs::remove("pipe");
      swap = nullptr;
      c.setUp();
      testing::SetFaultHook([](SysCall call) {
        if (call == SysCall::Open && swap) std::exchange(swap, nullptr)();
        return 0;
      });
      const std::string kind = swap ? "pipe" : KindOf(c.name);
      const auto before = Entries();
      TextFile f(c.name);
      const IoFailure failure = InOutErrorOf([&] { forWriting ? (void)f.Rewrite() : f.Reset(); });
      testing::SetFaultHook(nullptr);
      EXPECT_EQ(failure.code, kAccessDenied);
      EXPECT_EQ(failure.message, "File access denied");
      EXPECT_FALSE(f.IsOpen());
      EXPECT_EQ(Entries(), before);
      if (std::string(c.what).find("socket in") == std::string::npos) {
        EXPECT_EQ(KindOf(c.name), kind);
      }
    }
}
#endif

#ifdef PROKAT_TEST_FIFO
// Bytes waiting in a pipe named as the file stay there: the pipe is not read.
TEST(FileOpening, APipeWithBytesWaitingIsNotRead) {
  ASSERT_EQ(mkfifo("data.txt", 0644), 0);
  const int pipe = open("data.txt", O_RDWR | O_NONBLOCK);  // keeps it open for both ends
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(write(pipe, "a\r\nb\r\n", 6), 6);
  TextFile f("data.txt");
  EXPECT_EQ(InOutErrorOf([&] { f.Reset(); }).code, kAccessDenied);
  char buffer[16];
  EXPECT_EQ(read(pipe, buffer, sizeof buffer), 6);
  close(pipe);
}
#endif

#ifdef PROKAT_TEST_RLIMIT
TEST(FileOpening, TooManyOpenFilesIsError4) {
  WriteFileBytes("data.txt", "old\r\n");
  const int status = InChild([] {
    // Meet the exception type once while descriptors are left: a sanitizer's first type check
    // of a class reads /proc, which would fail below.
    (void)InOutErrorOf([] { throw EInOutError(kTooManyOpenFiles); });
    rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    while (dup(0) >= 0) {
    }
    if (errno != EMFILE) return 11;
    for (bool writing : {false, true}) {
      TextFile f("data.txt");
      const IoFailure failure = InOutErrorOf([&] { writing ? (void)f.Rewrite() : f.Reset(); });
      if (failure.code != kTooManyOpenFiles || failure.message != "Too many open files")
        return 12 + writing;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
}
#endif

TEST(FileOpening, CallsOnAFileInTheWrongStateFail) {
  WriteFileBytes("data.txt", "x\r\n");
  TextFile f("data.txt");
  EXPECT_EQ(InOutErrorOf([&] { f.ReadLn(); }).code, kFileNotOpen);
  EXPECT_EQ(InOutErrorOf([&] { f.WriteLn("x"); }).code, kFileNotOpen);
  EXPECT_EQ(InOutErrorOf([&] { f.Eof(); }).code, kFileNotOpen);
  f.Close();  // closing a closed file does nothing
  f.Reset();
  EXPECT_EQ(InOutErrorOf([&] { f.WriteLn("x"); }).code, kNotOpenForOutput);
  f.Rewrite();  // closes the reading first
  EXPECT_EQ(InOutErrorOf([&] { f.ReadLn(); }).code, kNotOpenForInput);
  EXPECT_EQ(InOutErrorOf([&] { f.Eof(); }).code, kNotOpenForInput);
  f.Close();
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
}

}  // namespace
}  // namespace core
