// Two processes on one file: readers share it, a writer has it alone, and a lock that cannot
// be had is error 32 at once.
#include <gtest/gtest.h>

#include "core/TextFileHelpers.h"

namespace core {
namespace {

TEST(FileSharing, ALockHeldByAnotherProcessIsError32) {
  WriteFileBytes("data.txt", "old\r\n");
  {
    Holder reader("data.txt", false);
    ASSERT_TRUE(reader.Held());
    EXPECT_EQ(ReadLines("data.txt"), Lines{"old"});  // readers share
    TextFile f("data.txt");
    const IoFailure failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, kSharingViolation);
    EXPECT_EQ(failure.message, "I/O error 32");
    ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
  }
  {
    Holder writer("data.txt", true);
    ASSERT_TRUE(writer.Held());
    TextFile f("data.txt");
    IoFailure failure = InOutErrorOf([&] { f.Reset(); });
    EXPECT_EQ(failure.code, kSharingViolation);
    EXPECT_EQ(failure.message, "I/O error 32");
    failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, kSharingViolation);
  }
  // Once the other process is gone the file is free again, and its unfinished write left
  // nothing behind.
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
  WriteLines("data.txt", {"new"});
  EXPECT_EQ(ReadLines("data.txt"), Lines{"new"});
}

}  // namespace
}  // namespace core
