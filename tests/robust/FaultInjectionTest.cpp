// A save that fails at any one of its system calls, with a full disk (ENOSPC) and with a device
// error (EIO): the error box names the code, the previous file stays byte for byte, no
// temporary file is left beside it, the window's data is untouched, and the next save works.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "Support.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "ui/UiTestForm.h"

namespace robust {
namespace {

using core::SysCall;

// The hook: counts the calls and fails the one numbered failAt (from 1) with failWith.
int callCount = 0;
int failAt = 0;
int failWith = 0;
std::vector<SysCall> callsSeen;

int CountAndFail(SysCall call) {
  callsSeen.push_back(call);
  return ++callCount == failAt ? failWith : 0;
}

void Arm(int at, int err) {
  callCount = 0;
  failAt = at;
  failWith = err;
  callsSeen.clear();
  core::SetFaultHook(&CountAndFail);
}

void Disarm() { core::SetFaultHook(nullptr); }

const char* CallName(SysCall call) {
  static const char* const kNames[] = {"open",  "read", "write",  "fsync",    "rename", "close",
                                       "flock", "stat", "access", "readlink", "fchmod", "unlink"};
  return kNames[static_cast<int>(call)];
}

class FailingCalls : public testing::Test {
 protected:
  void TearDown() override { Disarm(); }

  // One file's save, seen from the test: how to press it, the state of the window that must
  // survive a failure, and the bytes a successful save writes.
  struct Save {
    const char* file;
    std::optional<std::string> previous;  // the file before the save; none: it does not exist
    std::function<void()> press;
    std::function<std::vector<std::vector<std::string>>()> state;
    std::string written;
  };

  // Fails each call of the save in turn, with each code, and checks the outcome. Returns the
  // number of failures injected.
  int EveryCallFails(const Save& save) {
    const auto putPrevious = [&] {
      std::filesystem::remove(save.file);
      if (save.previous) WriteFileBytes(save.file, *save.previous);
    };
    const auto before = save.state();
    const std::vector<std::string> folderBefore = [&] {
      putPrevious();
      return FolderEntries();
    }();

    // A save with nothing failing: the calls it makes, in order.
    putPrevious();
    Arm(0, 0);
    save.press();
    Disarm();
    const std::vector<SysCall> calls = callsSeen;
    const std::vector<std::string> folderAfter = FolderEntries();
    EXPECT_TRUE(errors.Texts.empty());
    EXPECT_EQ(ReadFileBytes(save.file), save.written);
    const auto rename = std::find(calls.begin(), calls.end(), SysCall::Rename);
    EXPECT_NE(rename, calls.end());
    // Calls after the rename only make the new name durable: the save has happened by then.
    const int renameAt = static_cast<int>(rename - calls.begin()) + 1;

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
        if (k <= renameAt) {
          EXPECT_EQ(errors.Texts, std::vector<std::string>{code.text});
          EXPECT_EQ(ReadFileBytes(save.file), save.previous);
        } else {
          EXPECT_TRUE(errors.Texts.empty());
          EXPECT_EQ(ReadFileBytes(save.file), save.written);
        }
        EXPECT_EQ(FolderEntries(), k <= renameAt ? folderBefore : folderAfter);
        EXPECT_EQ(save.state(), before);

        errors.Texts.clear();
        save.press();
        EXPECT_TRUE(errors.Texts.empty());
        EXPECT_EQ(ReadFileBytes(save.file), save.written);
        if (HasFailure()) return injected;  // one failing call is enough to read
      }
    }
    return injected;
  }

  CapturedErrors errors;
};

TEST_F(FailingCalls, EveryFailingCallOfTheDataSaveKeepsThePreviousFile) {
  const struct {
    const char* what;
    std::optional<std::string> file;
  } cases[] = {
      {"300 rentals", Register(300)},
      {"300 rentals over two write buffers", Register(300, 4000)},
      {"no data file yet", std::nullopt},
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
                                SavedBytes(w)});
    EXPECT_EQ(w.Table->Row(), row);
    if (HasFailure()) break;
  }
  RecordProperty("injections", injected);
  std::printf("data.txt: %d failing calls injected\n", injected);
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

// Loading that fails at any one of its calls: the error box names the code, the rentals read
// before the failure stay (the last one possibly short of cells), nothing is left locked, and
// the file is untouched.
TEST_F(FailingCalls, EveryFailingCallOfTheDataLoadKeepsWhatWasReadAndLocksNothing) {
  const std::string file = Register(300, 4000);  // more than one read
  WriteFileBytes("data.txt", file);
  Rows all;
  {
    Arm(0, 0);
    TForm1 w(nullptr);
    Disarm();
    ASSERT_TRUE(errors.Texts.empty());
    all = Rentals(w);
    ASSERT_EQ(all.size(), 300u);
  }
  const std::vector<SysCall> calls = callsSeen;
  int injected = 0;
  const struct {
    int err;
    const char* text;
  } codes[] = {{ENOSPC, "I/O error 112."}, {EIO, "I/O error 1117."}};
  for (const auto& code : codes)
    for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
      SCOPED_TRACE("call " + std::to_string(k) + " (" + CallName(calls[k - 1]) + ") fails with " +
                   code.text);
      errors.Texts.clear();
      Arm(k, code.err);
      TForm1 w(nullptr);
      Disarm();
      ++injected;
      EXPECT_EQ(errors.Texts, std::vector<std::string>{code.text});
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
      // Nothing is left locked: a save goes through at once.
      errors.Texts.clear();
      w.BtnSave->Click();
      EXPECT_TRUE(errors.Texts.empty());
      WriteFileBytes("data.txt", file);
      if (HasFailure()) return;
    }
  RecordProperty("injections", injected);
  std::printf("loading data.txt: %d failing calls injected\n", injected);
}

}  // namespace
}  // namespace robust
