// Windows cases of their own: a save killed by TerminateProcess, the read-only attribute, a
// folder named in any script, and a backup that another program holds open.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>
#undef FormatMessage

#include <filesystem>
#include <set>
#include <string>

#include "common/SecondProcess.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

// A save killed midway, as by a crash or a power cut, leaves the register whole and its hidden
// temporary file behind; the next save of the file removes it, since its writer is gone.
TEST(WindowsFiles, ASaveKilledMidwayLeavesTheRegisterWholeAndTheNextSaveItsLeftover) {
  WriteFileBytes("data.txt", "old\r\n");
  std::string leftover;
  {
    SecondProcess writer("save-forever", "data.txt");
    ASSERT_TRUE(writer.Ready());
    leftover = ".data.txt." + std::to_string(writer.Id()) + ".0.tmp";
    writer.Kill();
  }
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", leftover}));
  const DWORD attributes = GetFileAttributesA(leftover.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  WriteLines("data.txt", {"new"});
  EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
  EXPECT_EQ(ReadFileBytes("data.txt~"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
}

// The read-only attribute refuses the save as the platform refuses writing: error 5, with the
// file, and its attribute, as they were; reading goes on.
TEST(WindowsFiles, AReadOnlyFileIsReadButNotReplaced) {
  WriteFileBytes("data.txt", "old\r\n");
  ASSERT_TRUE(SetFileAttributesA("data.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ReadLines("data.txt"), Lines{"old"});
  TextFile f("data.txt");
  const IoFailure failure = InOutErrorOf([&] { f.Rewrite(); });
  EXPECT_EQ(failure.code, kAccessDenied);
  EXPECT_EQ(failure.message, "File access denied");
  EXPECT_TRUE(GetFileAttributesA("data.txt") & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA("data.txt", FILE_ATTRIBUTE_NORMAL);
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
}

// Paths are UTF-8 in the program and UTF-16 at the system: a folder named in Cyrillic, Chinese
// and an emoji holds the register, its backup and its temporary files like any other.
TEST(WindowsFiles, AFolderNamedInAnyScriptHoldsTheRegister) {
  const std::string folder = "Прокат 数据 \U0001F3BF";
  const std::u8string wide(folder.begin(), folder.end());
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::path(wide)));
  const std::string name = folder + "/data.txt";
  WriteLines(name.c_str(), {"Лыжи"});
  WriteLines(name.c_str(), {"Коньки"});
  EXPECT_EQ(ReadLines(name.c_str()), Lines{"Коньки"});
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(wide))) {
    const std::u8string n = entry.path().filename().u8string();
    entries.emplace(n.begin(), n.end());
  }
  EXPECT_EQ(entries, (std::set<std::string>{"data.txt", "data.txt~"}));
}

// Windows replaces no file that another program holds open: a backup held by another process
// fails the save (error 5 or 32, as the system says), with the register as it was.
TEST(WindowsFiles, ABackupHeldByAnotherProcessFailsTheSaveAndKeepsTheRegister) {
  WriteFileBytes("data.txt", "old\r\n");
  WriteFileBytes("data.txt~", "older\r\n");
  SecondProcess reader("read", "data.txt~");
  ASSERT_TRUE(reader.Ready());
  TextFile f("data.txt");
  f.Rewrite();
  f.WriteLn("new");
  const IoFailure failure = InOutErrorOf([&] { f.Close(); });
  EXPECT_TRUE(failure.code == kAccessDenied || failure.code == kSharingViolation)
      << failure.message;
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
}

}  // namespace
}  // namespace core
#endif
