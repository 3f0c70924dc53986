// What a save's new file takes over from the register it replaces: no more rights than the
// register's before they are copied, then its group (its owner too, for root), mode, access
// control list and extended attributes, so that a save by another member of the register's
// group takes the file from no one; and where a file system cannot keep them, the save goes on.
#include <gtest/gtest.h>

#include "common/Posix.h"
#ifdef PROKAT_TEST_PERMISSIONS
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include "core/FaultInjection.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

#ifdef PROKAT_TEST_PERMISSIONS
// The file's access control list as text, or "" when it has none beyond its mode.
std::string AclText(const char* name) {
  const acl_t acl = acl_get_file(name, ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  std::string text;
  if (acl_equiv_mode(acl, nullptr) != 0) {
    char* const t = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
    text = t;
    acl_free(t);
  }
  acl_free(acl);
  return text;
}

std::string Attribute(const char* name, const char* key) {
  char value[256];
  const ssize_t n = getxattr(name, key, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

// The widest rights the temporary file had when the save first set any of them.
mode_t tempMode = 0;
int RecordTheTemporaryFilesMode(SysCall call) {
  if ((call != SysCall::Fchmod && call != SysCall::Fchown) || tempMode != 0) return 0;
  for (const std::string& name : Entries()) {
    struct stat st;
    if (name.ends_with(".tmp") && ::stat(name.c_str(), &st) == 0) tempMode |= st.st_mode & 07777;
  }
  return 0;
}

TEST(FileRights, TheNewFileHasNoMoreRightsThanTheRegisterUntilItsModeIsCopied) {
  const mode_t savedMask = umask(022);
  for (const mode_t mode : {0600, 0640, 0644}) {
    SCOPED_TRACE(mode);
    fs::remove("data.txt~");
    WriteFileBytes("data.txt", "private\r\n");
    ASSERT_EQ(chmod("data.txt", mode), 0);
    tempMode = 0;
    testing::SetFaultHook(&RecordTheTemporaryFilesMode);
    WriteLines("data.txt", {"new"});
    testing::SetFaultHook(nullptr);
    EXPECT_NE(tempMode, 0u);  // seen
    EXPECT_EQ(tempMode & ~mode_t{0600}, 0u) << std::oct << tempMode;
    struct stat st;
    ASSERT_EQ(stat("data.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  // A file made anew has the rights any new file has.
  fs::remove("data.txt");
  WriteLines("data.txt", {"new"});
  struct stat st;
  ASSERT_EQ(stat("data.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  umask(savedMask);
}

#endif  // PROKAT_TEST_PERMISSIONS

// A file system that cannot keep owners, modes, lists or attributes (FAT through FUSE, many
// network ones) refuses them with one of these: the save goes on, as cp does. Any other failure
// fails it and keeps the old file.
TEST(FileRights, AFileSystemThatCannotKeepThemStillSaves) {
  const struct {
    const char* what;
    SysCall call;
  } calls[] = {{"fchmod", SysCall::Fchmod},
               {"fchown", SysCall::Fchown},
               {"the access control list", SysCall::Acl},
               {"the extended attributes", SysCall::Xattr}};
  for (const auto& call : calls)
    for (const int err : {ENOSYS, EPERM, ENOTSUP, EOPNOTSUPP, EIO}) {
      SCOPED_TRACE(std::string(call.what) + " fails with " + std::to_string(err));
      fs::remove("data.txt~");
      WriteFileBytes("data.txt", "old\r\n");
      static SysCall failing;
      static int failWith;
      failing = call.call;
      failWith = err;
      testing::SetFaultHook([](SysCall c) { return c == failing ? failWith : 0; });
      const IoFailure failure = InOutErrorOf([] { WriteLines("data.txt", {"new"}); });
      testing::SetFaultHook(nullptr);
      if (err == EIO) {
        EXPECT_EQ(failure.code, kDeviceError);
        ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
      } else {
        EXPECT_EQ(failure.code, 0) << failure.message;
        EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
        EXPECT_EQ(ReadFileBytes("data.txt~"), "old\r\n");
      }
    }
}

#ifdef PROKAT_TEST_PERMISSIONS
// Two users of one group, from ids no user database needs: the clerk's register in the shop's
// folder, another clerk of the shop saves it. The new file keeps the group, the mode, the list
// (a named reader's entry and the mask) and a user attribute; its owner is the clerk who saved,
// which only root could change. Root's save keeps the owner too.
TEST(FileRights, ASaveByAnotherMemberOfTheGroupKeepsTheGroupTheListAndTheAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users of one group";
  constexpr uid_t kClerk = 61001, kSecondClerk = 61002, kReader = 61003;
  constexpr gid_t kShop = 61000, kSecondClerksGroup = 61002;
  const std::string listText = "u::rw-,u:" + std::to_string(kReader) + ":r--,g::rw-,m::rw-,o::---";
  for (const bool byRoot : {false, true}) {
    SCOPED_TRACE(byRoot ? "saved by root" : "saved by the second clerk");
    fs::remove_all("shop");
    fs::create_directory("shop");
    ASSERT_EQ(chown("shop", kClerk, kShop), 0);
    ASSERT_EQ(chmod("shop", 0775), 0);
    WriteFileBytes("shop/data.txt", "old\r\n");
    ASSERT_EQ(chown("shop/data.txt", kClerk, kShop), 0);
    ASSERT_EQ(chmod("shop/data.txt", 0660), 0);
    const acl_t list = acl_from_text(listText.c_str());
    ASSERT_NE(list, nullptr);
    const int listSet = acl_set_file("shop/data.txt", ACL_TYPE_ACCESS, list);
    acl_free(list);
    if (listSet != 0 || setxattr("shop/data.txt", "user.till", "2", 1, 0) != 0) {
      fs::remove_all("shop");
      GTEST_SKIP() << "this file system keeps no access control lists or user attributes";
    }
    const std::string listBefore = AclText("shop/data.txt");
    ASSERT_NE(listBefore, "");
    const int status = InChild([&] {
      if (chdir("shop") != 0) return 1;
      if (!byRoot) {
        const gid_t groups[] = {kShop};
        if (setgroups(1, groups) != 0 ||
            setresgid(kSecondClerksGroup, kSecondClerksGroup, kSecondClerksGroup) != 0 ||
            setresuid(kSecondClerk, kSecondClerk, kSecondClerk) != 0)
          return 2;
      }
      WriteLines("data.txt", {"new"});
      return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes("shop/data.txt"), "new\r\n");
    struct stat st;
    ASSERT_EQ(stat("shop/data.txt", &st), 0);
    EXPECT_EQ(st.st_uid, byRoot ? kClerk : kSecondClerk);
    EXPECT_EQ(st.st_gid, kShop);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(AclText("shop/data.txt"), listBefore);
    EXPECT_EQ(Attribute("shop/data.txt", "user.till"), "2");
    // The backup is the old file itself, as it was.
    ASSERT_EQ(stat("shop/data.txt~", &st), 0);
    EXPECT_EQ(st.st_uid, kClerk);
    EXPECT_EQ(ReadFileBytes("shop/data.txt~"), "old\r\n");
  }
  fs::remove_all("shop");
}

#endif  // PROKAT_TEST_PERMISSIONS

}  // namespace
}  // namespace core
