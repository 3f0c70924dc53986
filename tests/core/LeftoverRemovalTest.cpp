// The temporary files of killed saves: which ones a save removes, and which it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "common/Posix.h"
#include "core/FaultInjection.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

// The temporary files that killed saves left: a save removes those of the file it replaces
// whose writer no longer runs, and nothing else. A process that ended stands for a killed
// save; one that still runs, for a copy still writing.
#ifdef PROKAT_TEST_FORK
class LeftoverRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    dead = std::to_string(child);
    ASSERT_EQ(pipe(quit), 0);
    liveChild = fork();
    if (liveChild == 0) {
      char c;
      close(quit[1]);
      (void)!read(quit[0], &c, 1);
      _exit(0);
    }
    close(quit[0]);
    live = std::to_string(liveChild);
  }
  void TearDown() override {
    close(quit[1]);
    waitpid(liveChild, nullptr, 0);
  }
  std::string Temp(const std::string& pid, int n, const char* base = "data.txt") {
    return std::string(".") + base + "." + pid + "." + std::to_string(n) + ".tmp";
  }
  std::string dead, live;
  pid_t liveChild = -1;
  int quit[2] = {-1, -1};
};
#endif

#ifdef PROKAT_TEST_FORK
TEST_F(LeftoverRemoval, ASaveRemovesThoseOfEndedWritersOfItsFileAndNothingElse) {
  const std::string self = std::to_string(getpid());
  const std::set<std::string> removed = {Temp(dead, 0), Temp(dead, 17)};
  const std::set<std::string> kept = {
      Temp(live, 0),                 // a copy still writing
      Temp(self, 99),                // this process's own
      Temp(dead, 1),                 // locked: a writer this process cannot see
      Temp(dead, 0, "types.txt"),    // another file's
      Temp(dead, 0, "data"),         // another file's
      ".data.txt." + dead + ".tmp",  // names a save never makes
      ".data.txt.x.0.tmp",
      ".data.txt.0" + dead + ".0.tmp",
      ".data.txt." + dead + ".0.tmp~",
      "data.txt." + dead + ".0.tmp",
      ".data.txt." + dead + ".0.1.tmp",
      "keep.txt",
  };
  for (const std::string& name : removed) WriteFileBytes(name.c_str(), "old\r\n");
  for (const std::string& name : kept) WriteFileBytes(name.c_str(), "old\r\n");
  // Named like a leftover, but no plain file: a folder, a pipe, a link (to a file kept).
  const std::set<std::string> odd = {Temp(dead, 2), Temp(dead, 3), Temp(dead, 4)};
  fs::create_directory(Temp(dead, 2));
  ASSERT_EQ(mkfifo(Temp(dead, 3).c_str(), 0644), 0);
  fs::create_symlink("keep.txt", Temp(dead, 4));
  const int lock = open(Temp(dead, 1).c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  WriteFileBytes("data.txt", "old\r\n");

  std::set<std::string> all = kept;
  all.insert(removed.begin(), removed.end());
  all.insert(odd.begin(), odd.end());
  all.insert("data.txt");
  // Reading removes nothing, nor does a save that is refused (the file is held).
  EXPECT_EQ(ReadLines("data.txt"), Lines{"old"});
  {
    Holder reader("data.txt", false);
    ASSERT_TRUE(reader.Held());
    TextFile f("data.txt");
    EXPECT_EQ(InOutErrorOf([&] { f.Rewrite(); }).code, kSharingViolation);
  }
  EXPECT_EQ(Entries(), all);

  WriteLines("data.txt", {"new"});
  std::set<std::string> after = all;
  for (const std::string& name : removed) after.erase(name);
  after.insert("data.txt~");  // the replaced file, kept
  EXPECT_EQ(Entries(), after);
  EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(name.c_str()), "old\r\n") << name;
  close(lock);
  // Unlocked, the last one of an ended writer goes with the next save.
  WriteLines("data.txt", {"newer"});
  after.erase(Temp(dead, 1));
  EXPECT_EQ(Entries(), after);
}
#endif

#ifdef PROKAT_TEST_FORK
TEST_F(LeftoverRemoval, ThoseOfTheReplacedFileGoInItsFolderAndAFailedRemovalFailsNoSave) {
  fs::create_directory("real");
  fs::create_symlink("real/data.txt", "data.txt");  // the file replaced lies in real/
  WriteFileBytes("real/data.txt", "old\r\n");
  WriteFileBytes(("real/" + Temp(dead, 0)).c_str(), "old\r\n");
  WriteFileBytes(Temp(dead, 1).c_str(), "old\r\n");  // beside the link: no save's
  testing::SetFaultHook([](SysCall call) { return call == SysCall::Unlink ? EPERM : 0; });
  WriteLines("data.txt", {"new"});  // the removal fails: the save goes through all the same
  testing::SetFaultHook(nullptr);
  EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"data.txt", "data.txt~", Temp(dead, 0)}));
  WriteLines("data.txt", {"newer"});
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"data.txt", "data.txt~"}));
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "real", Temp(dead, 1)}));
}
#endif

}  // namespace
}  // namespace core
