// A save that fails at any one of its system calls, with a full disk (ENOSPC) and with a device
// error (EIO): the error box names the code, the previous file stays byte for byte, no
// temporary file is left beside it, the backup is the previous file or what it was, the
// window's data is untouched, and the next save works. A reading that fails at any one of its
// calls, with each errno: only a file found missing by the opening is "not found" and may be
// saved over (after the question, since a file is there by then); any other failure, ENOENT
// part-way included, refuses the save.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>

#include "Support.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "ui/UiTestForm.h"

namespace robust {
namespace {

using core::SysCall;
using namespace std::chrono_literals;

// The hook: counts the calls and fails the one numbered failAt (from 1) with failWith.
int callCount = 0;
int failAt = 0;
int failWith = 0;
std::vector<SysCall> callsSeen;

// Set: every hard link fails with EMLINK unless it is the call to fail, as on a file system
// without hard links, so that the backup is made by copying.
bool noLinks = false;

int CountAndFail(SysCall call) {
  callsSeen.push_back(call);
  if (++callCount == failAt) return failWith;
  return noLinks && call == SysCall::Link ? EMLINK : 0;
}

void Arm(int at, int err) {
  callCount = 0;
  failAt = at;
  failWith = err;
  callsSeen.clear();
  core::testing::SetFaultHook(&CountAndFail);
}

void Disarm() { core::testing::SetFaultHook(nullptr); }

const char* CallName(SysCall call) {
  static const char* const kNames[] = {"open",  "read",   "write",  "fsync",    "rename", "close",
                                       "flock", "stat",   "access", "readlink", "fchmod", "unlink",
                                       "link",  "fchown", "acl",    "xattr"};
  return kNames[static_cast<int>(call)];
}

// A file read within a moment of its last change is read again for its hash (a time stamp
// that recent cannot tell a later change). Dated ahead, it always is, so that the calls a
// reading makes are the same however long the test takes.
void KeepRecent(const char* name) {
  std::error_code error;
  std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() + 24h,
                                   error);
  ASSERT_FALSE(error) << error.message();
}

class FailingCalls : public testing::Test {
 protected:
  void TearDown() override {
    Disarm();
    noLinks = false;
  }

  // The file each press saves over was put there after the window read it: another program's,
  // which the question lets the save replace.
  CapturedQuestions questions{true};

  // One file's save, seen from the test: how to press it, the state of the window that must
  // survive a failure, the bytes a successful save writes, and the temporary files of killed
  // saves lying beside the file before it, which the save removes.
  struct Save {
    const char* file;
    std::optional<std::string> previous;  // the file before the save; none: it does not exist
    std::function<void()> press;
    std::function<std::vector<std::vector<std::string>>()> state;
    std::string written;
    std::vector<std::string> leftovers = {};
  };

  // Fails each call of the save in turn, with each code, and checks the outcome. Returns the
  // number of failures injected.
  int EveryCallFails(const Save& save) {
    const std::string backup = std::string(save.file) + "~";
    const auto putPrevious = [&] {
      std::filesystem::remove(save.file);
      std::filesystem::remove(backup);
      if (save.previous) WriteFileBytes(save.file, *save.previous);
      for (const std::string& name : save.leftovers) WriteFileBytes(name.c_str(), "killed\r\n");
    };
    // The folder's entries but the leftovers, which a failing save may or may not have removed
    // by the time it fails (removing them is no part of the save that has to hold).
    const auto entries = [&] {
      std::vector<std::string> names = FolderEntries();
      std::erase_if(names, [&](const std::string& name) {
        return name == backup || std::find(save.leftovers.begin(), save.leftovers.end(), name) !=
                                     save.leftovers.end();
      });
      return names;
    };
    const auto leftoversLeft = [&] {
      return static_cast<int>(FolderEntries().size() - entries().size());
    };
    const auto before = save.state();
    const std::vector<std::string> folderBefore = [&] {
      putPrevious();
      return entries();
    }();

    // A save with nothing failing: the calls it makes, in order.
    putPrevious();
    Arm(0, 0);
    save.press();
    Disarm();
    const std::vector<SysCall> calls = callsSeen;
    const std::vector<std::string> folderAfter = FolderEntries();
    const std::vector<std::string> entriesAfter = entries();
    EXPECT_TRUE(errors.Texts.empty());
    EXPECT_EQ(ReadFileBytes(save.file), save.written);
    EXPECT_EQ(ReadFileBytes(backup.c_str()), save.previous);
    EXPECT_EQ(leftoversLeft(), save.previous ? 1 : 0);  // the backup
    // The last rename puts the new file in place (one before it, the backup); calls after it
    // only make the new name durable: the save has happened by then.
    const auto rename = std::find(calls.rbegin(), calls.rend(), SysCall::Rename);
    EXPECT_NE(rename, calls.rend());
    const int renameAt = static_cast<int>(calls.rend() - rename);

    int injected = 0;
    const struct {
      int err;
      const char* text;
    } codes[] = {{ENOSPC, "I/O error 112."}, {EIO, "I/O error 1117."}};
    for (const auto& code : codes) {
      for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
        SCOPED_TRACE(std::string(save.file) + ": call " + std::to_string(k) + " (" +
                     CallName(calls[k - 1]) + ") fails with " + code.text);
        putPrevious();
        errors.Texts.clear();
        Arm(k, code.err);
        save.press();
        Disarm();
        ++injected;
        // A save that goes through unlinks nothing but the leftovers; one that cannot remove
        // a leftover goes through all the same, and leaves that one.
        const bool removal = calls[k - 1] == SysCall::Unlink && k < renameAt;
        if (k <= renameAt && !removal) {
          EXPECT_EQ(errors.Texts, std::vector<std::string>{code.text});
          EXPECT_EQ(ReadFileBytes(save.file), save.previous);
          EXPECT_EQ(entries(), folderBefore);
          // No backup yet, or, once it was renamed into place, the file still in place.
          const std::optional<std::string> kept = ReadFileBytes(backup.c_str());
          EXPECT_TRUE(!kept || kept == save.previous);
        } else {
          EXPECT_TRUE(errors.Texts.empty());
          EXPECT_EQ(ReadFileBytes(save.file), save.written);
          EXPECT_EQ(ReadFileBytes(backup.c_str()), save.previous);
          EXPECT_EQ(entries(), entriesAfter);
          EXPECT_EQ(leftoversLeft(), (removal ? 1 : 0) + (save.previous ? 1 : 0));
          removalsFailed += removal;
        }
        EXPECT_EQ(save.state(), before);

        errors.Texts.clear();
        save.press();
        EXPECT_TRUE(errors.Texts.empty());
        EXPECT_EQ(ReadFileBytes(save.file), save.written);
        // The backup is there too when this save replaced the one before.
        std::vector<std::string> now = FolderEntries();
        if (!save.previous) std::erase(now, backup);
        EXPECT_EQ(now, folderAfter);
        if (HasFailure()) return injected;  // one failing call is enough to read
      }
    }
    return injected;
  }
  int removalsFailed = 0;

  // Runs fails once for each of the calls a reading makes and each errno, with that call armed
  // to fail (fails makes the window that reads, between Arm and Disarm), the text its box shows
  // and whether the failure found the file missing at its opening (ENOENT from the stat or the
  // open that come before the file is open). Returns the number of failures injected.
  int EveryReadingCallFails(
      const std::vector<SysCall>& calls,
      const std::function<void(int at, int err, const char* text, bool missing)>& fails) {
    int injected = 0;
    // An errno the platform's codes do not name is 10000 and its number, which differs between
    // the C libraries (ENOTCONN is 107 in glibc, 126 in MinGW's; MinGW's has no ESTALE).
    const std::string notConnected = "I/O error " + std::to_string(10000 + ENOTCONN) + ".";
    const struct {
      int err;
      const char* text;
    } codes[] = {
        {ENOENT, "File not found."},      {ENAMETOOLONG, "Invalid filename."},
        {EMFILE, "Too many open files."}, {EACCES, "File access denied."},
        {EBADF, "I/O error 6."},          {EWOULDBLOCK, "I/O error 32."},
        {EEXIST, "I/O error 80."},        {ENOSPC, "I/O error 112."},
        {EIO, "I/O error 1117."},         {ELOOP, "I/O error 1921."},
#ifdef ESTALE
        {ESTALE, "I/O error 10116."},
#endif
        {ENOTCONN, notConnected.c_str()},
    };
    const int opened =
        static_cast<int>(std::find(calls.begin(), calls.end(), SysCall::Open) - calls.begin()) + 1;
    for (const auto& code : codes)
      for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " (" + CallName(calls[k - 1]) + ") fails with " +
                     code.text);
        errors.Texts.clear();
        questions.Texts.clear();
        fails(k, code.err, code.text, code.err == ENOENT && k <= opened);
        ++injected;
        missingCount += code.err == ENOENT && k <= opened;
        partWayNotFound += code.err == ENOENT && k > opened;
        if (HasFailure()) return injected;
      }
    return injected;
  }
  int missingCount = 0, partWayNotFound = 0;

  // Every failing call of the main window's saves, over each kind of folder.
  void DataSaves(const char* label);

  CapturedErrors errors;
};

TEST_F(FailingCalls, EveryFailingCallOfTheDataSaveKeepsThePreviousFile) { DataSaves("data.txt"); }

// Without hard links the backup is a copy of the old file, made by calls of its own, each of
// which may fail too.
TEST_F(FailingCalls, EveryFailingCallOfADataSaveWithoutHardLinksKeepsThePreviousFile) {
  noLinks = true;
  DataSaves("data.txt without hard links");
}

void FailingCalls::DataSaves(const char* label) {
  const std::string killed = EndedProcessId();
  const struct {
    const char* what;
    std::optional<std::string> file;
    std::vector<std::string> leftovers;
  } cases[] = {
      {"300 rentals", Register(300), {}},
      {"300 rentals over two write buffers", Register(300, 4000), {}},
      {"no data file yet", std::nullopt, {}},
      {"300 rentals and two killed saves' temporary files",
       Register(300),
       {".data.txt." + killed + ".0.tmp", ".data.txt." + killed + ".1.tmp"}},
      {"a killed save's temporary file and no data file",
       std::nullopt,
       {".data.txt." + killed + ".0.tmp"}},
  };
  int injected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.txt");
    if (c.file) WriteFileBytes("data.txt", *c.file);
    TForm1 w(nullptr);
    // A change, so that a save that went through would show.
    if (c.file) {
      w.Table->SetRow(2);
      w.BtnDel->Click();
    }
    const int row = w.Table->Row();
    errors.Texts.clear();
    injected += EveryCallFails({"data.txt", c.file, [&] { w.BtnSave->Click(); },
                                [&] {
                                  Rows state = Rentals(w);
                                  state.push_back({std::to_string(w.Table->Row())});
                                  return state;
                                },
                                SavedBytes(w), c.leftovers});
    EXPECT_EQ(w.Table->Row(), row);
    if (HasFailure()) break;
  }
  RecordProperty("injections", injected);
  std::printf("%s: %d failing calls injected, %d of them a leftover's removal\n", label, injected,
              removalsFailed);
}

TEST_F(FailingCalls, EveryFailingCallOfTheTypeSaveKeepsThePreviousFile) {
  std::string names;
  for (int i = 0; i < 300; ++i) names += ui::Ansi(u"Тип ") + std::to_string(i) + "\r\n";
  const struct {
    const char* what;
    std::optional<std::string> file;
  } cases[] = {{"300 types", names}, {"no type file yet", std::nullopt}};
  int injected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("types.txt");
    if (c.file) WriteFileBytes("types.txt", *c.file);
    TTypeDialog d(nullptr);
    if (c.file) {
      d.ListTypes->SetItemIndex(1);
      d.BtnDel->Click();
    }
    std::string written;
    for (int i = 1; i < d.ListTypes->Items().Count(); ++i)
      written += d.ListTypes->Items().Strings(i) + "\r\n";
    errors.Texts.clear();
    injected +=
        EveryCallFails({"types.txt", c.file,
                        [&] {
                          d.BtnOK->Click();
                          d.SetModalResult(ui::mrNone);
                        },
                        [&] { return std::vector<std::vector<std::string>>{Items(d)}; }, written});
    if (HasFailure()) break;
  }
  RecordProperty("injections", injected);
  std::printf("types.txt: %d failing calls injected\n", injected);
}

// The type dialog's reading of "types.txt" that fails at any one of its calls: the box names
// the code, and the dialog's save leaves the file byte for byte, showing that failure again.
TEST_F(FailingCalls, EveryFailingCallOfTheTypeReadingKeepsTheFileFromTheSave) {
  std::string names;
  for (int i = 0; names.size() < (1u << 20); ++i)  // more than one read
    names += ui::Ansi(u"Тип ") + std::to_string(i) + std::string(1000, 'x') + "\r\n";
  WriteFileBytes("types.txt", names);
  KeepRecent("types.txt");
  {
    Arm(0, 0);
    TTypeDialog d(nullptr);
    Disarm();
    ASSERT_TRUE(errors.Texts.empty());
  }
  const std::vector<SysCall> calls = callsSeen;  // Arm starts a fresh record
  questions.Answer = false;
  const int injected =
      EveryReadingCallFails(calls, [&](int at, int err, const char* text, bool missing) {
        Arm(at, err);
        TTypeDialog d(nullptr);
        Disarm();
        EXPECT_EQ(errors.Texts, std::vector<std::string>{text});
        errors.Texts.clear();
        d.ListTypes->Items().Add("new");
        d.BtnOK->Click();
        if (missing) {
          // Found missing, the file may be written, but one is there now: the question, and
          // "Нет" keeps it and the dialog open.
          EXPECT_TRUE(errors.Texts.empty());
          EXPECT_EQ(questions.Texts.size(), 1u);
          EXPECT_EQ(d.ModalResult(), ui::mrNone);
        } else {
          EXPECT_EQ(errors.Texts, std::vector<std::string>{text});
          EXPECT_TRUE(questions.Texts.empty());
          EXPECT_EQ(d.ModalResult(), ui::mrOk);  // the dialog closes as after any failed save
        }
        EXPECT_EQ(ReadFileBytes("types.txt"), names);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"types.txt"});
      });
  RecordProperty("injections", injected);
  std::printf(
      "reading types.txt: %d failing calls injected (%d ENOENT part-way), the save after each "
      "refused but after the %d that found the file missing, which asked first\n",
      injected, partWayNotFound, missingCount);
}

// Loading that fails at any one of its calls: the error box names the code, the rentals read
// before the failure stay (the last one possibly short of cells), nothing is left locked, and
// the file is untouched, also by the window's saves, which show the load's failure instead.
TEST_F(FailingCalls, EveryFailingCallOfTheDataLoadKeepsWhatWasReadAndLocksNothing) {
  const std::string file = Register(300, 4000);  // more than one read
  WriteFileBytes("data.txt", file);
  KeepRecent("data.txt");
  Rows all;
  {
    Arm(0, 0);
    TForm1 w(nullptr);
    Disarm();
    ASSERT_TRUE(errors.Texts.empty());
    all = Rentals(w);
    ASSERT_EQ(all.size(), 300u);
  }
  const std::vector<SysCall> calls = callsSeen;  // Arm starts a fresh record
  questions.Answer = false;
  const int injected =
      EveryReadingCallFails(calls, [&](int at, int err, const char* text, bool missing) {
        Arm(at, err);
        TForm1 w(nullptr);
        Disarm();
        EXPECT_EQ(errors.Texts, std::vector<std::string>{text});
        const Rows loaded = Rentals(w);
        ASSERT_LE(loaded.size(), all.size());
        for (std::size_t i = 0; i < loaded.size(); ++i) {
          if (i + 1 < loaded.size()) {
            EXPECT_EQ(loaded[i], all[i]) << "rental " << i;
          } else {  // the last one read: its first cells, then empty ones
            std::size_t cells = 0;
            while (cells < 5 && loaded[i][cells] == all[i][cells]) ++cells;
            for (std::size_t c = cells; c < 5; ++c) EXPECT_EQ(loaded[i][c], "") << "cell " << c;
          }
        }
        EXPECT_EQ(ReadFileBytes("data.txt"), file);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"data.txt"});
        // The window's save writes nothing over the register, and shows the load's failure.
        errors.Texts.clear();
        w.Table->SetRow(w.Table->RowCount() - 1);
        w.BtnDel->Click();
        const Rows before = Rentals(w);
        w.BtnSave->Click();
        if (missing) {  // the file found missing is there now: asked, and "Нет" keeps it
          EXPECT_TRUE(errors.Texts.empty());
          EXPECT_EQ(questions.Texts.size(), 1u);
        } else {
          EXPECT_EQ(errors.Texts, std::vector<std::string>{text});
          EXPECT_TRUE(questions.Texts.empty());
        }
        EXPECT_EQ(ReadFileBytes("data.txt"), file);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"data.txt"});
        EXPECT_EQ(Rentals(w), before);
        // Nothing is left locked: another window's save goes through at once.
        errors.Texts.clear();
        TForm1 again(nullptr);
        again.BtnSave->Click();
        EXPECT_TRUE(errors.Texts.empty());
        EXPECT_EQ(ReadFileBytes("data.txt"), file);
        EXPECT_EQ(ReadFileBytes("data.txt~"), file);
        std::filesystem::remove("data.txt~");
        WriteFileBytes("data.txt", file);
        KeepRecent("data.txt");
      });
  RecordProperty("injections", injected);
  std::printf(
      "loading data.txt: %d failing calls injected (%d ENOENT part-way), the save after each "
      "refused but after the %d that found the file missing, which asked first\n",
      injected, partWayNotFound, missingCount);
}

}  // namespace
}  // namespace robust
