// Things that are no plain files under the names of the program's files: a pipe (whose open
// waits for a writer), a socket, a device (/dev/zero never ends), directly or through a
// symbolic link. Each is refused at once with "File access denied.", as a folder of that name
// is, through the real windows: the main window at start and on saving, the type dialog, the
// record editor and the summaries dialog as their commands open them. Nothing is read from it
// and nothing in the folder changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "Support.h"
#include "Unit2.h"
#include "Unit4.h"
#include "common/FileKinds.h"
#include "common/TestMain.h"
#include "ui/Forms.h"
#include "ui/UiTestForm.h"

namespace robust {
namespace {

using namespace std::chrono_literals;

// A pipe named name that is read from: every few seconds until it is destroyed, the watchdog
// opens it for writing and closes it again, which lets an open that waits for a writer go on
// and read an empty file, so that a test fails where it would hang.
class Watchdog {
 public:
  explicit Watchdog(std::string name)
      : name_(std::move(name)), thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          while (!done_.wait_for(lock, 5s, [this] { return stop_; })) {
            fired_ = true;
            const int fd = ::open(name_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  bool Fired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }

 private:
  std::string name_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool stop_ = false, fired_ = false;
  std::thread thread_;
};

// One kind of thing put under a file's name, and how to see that it was left alone.
struct Hostile {
  const char* what;
  std::function<void(const char* name)> make;
  // The bytes that wait in a pipe (held open for both ends meanwhile), which must still be there.
  const char* waiting = nullptr;
};

const std::vector<Hostile>& Hostiles() {
  static const std::vector<Hostile> all = {
      {"a pipe nobody writes", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0644), 0); }},
      {"a pipe with lines waiting", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0644), 0); },
       "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"a socket", MakeSocket},
      {"a link to /dev/zero",
       [](const char* name) { std::filesystem::create_symlink("/dev/zero", name); }},
      {"a folder", [](const char* name) { std::filesystem::create_directory(name); }},
  };
  return all;
}

class HostileFiles : public testing::Test {
 protected:
  void TearDown() override {
    ui::testing::ClearModalHooks();
    if (pipe_ >= 0) ::close(pipe_);
  }

  // Puts h under name and remembers what is there.
  void Put(const Hostile& h, const char* name) {
    name_ = name;
    h.make(name);
    if (h.waiting) {
      pipe_ = ::open(name, O_RDWR | O_NONBLOCK);
      ASSERT_GE(pipe_, 0);
      ASSERT_EQ(::write(pipe_, h.waiting, std::strlen(h.waiting)),
                static_cast<ssize_t>(std::strlen(h.waiting)));
    }
    waiting_ = h.waiting;
    kind_ = KindOf(name);
    entries_ = FolderEntries();
  }

  // Nothing was read from it, nothing replaced it, nothing beside it came or went.
  void ExpectUntouched() {
    EXPECT_EQ(KindOf(name_), kind_);
    EXPECT_EQ(FolderEntries(), entries_);
    if (waiting_) {
      char buffer[64];
      EXPECT_EQ(::read(pipe_, buffer, sizeof buffer), static_cast<ssize_t>(std::strlen(waiting_)));
      ::close(pipe_);
      pipe_ = -1;
    }
  }

  CapturedErrors errors;
  const char* name_ = nullptr;
  const char* waiting_ = nullptr;
  std::string kind_;
  std::vector<std::string> entries_;
  int pipe_ = -1;
};

TEST_F(HostileFiles, AsDataTxtTheMainWindowRefusesItAtStartAndOnEverySave) {
  for (const Hostile& h : Hostiles()) {
    SCOPED_TRACE(h.what);
    std::filesystem::remove_all("data.txt");
    Put(h, "data.txt");
    if (HasFailure()) return;
    Watchdog watchdog("data.txt");
    const auto start = std::chrono::steady_clock::now();
    TForm1 w(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(w.Table->RowCount(), 2);
    errors.Texts.clear();
    for (int save = 0; save < 2; ++save) {
      QTest::mouseClick(w.BtnSave, Qt::LeftButton);
      EXPECT_EQ(errors.Texts, std::vector<std::string>{"File access denied."});
      errors.Texts.clear();
    }
    EXPECT_EQ(w.Table->RowCount(), 2);
    ExpectUntouched();
  }
}

// The commands that read "types.txt" as they open their dialog: each shows the box first, then
// its dialog with no names; the type dialog's save shows it again and closes the dialog. The
// main window was loaded before the file changed, as when one is swapped in while it runs.
TEST_F(HostileFiles, AsTypesTxtEveryDialogThatReadsItRefusesItAsItOpens) {
  WriteFileBytes("data.txt", Register(3));
  TForm1 w(nullptr);
  Form1 = &w;
  ASSERT_TRUE(errors.Texts.empty());
  for (const Hostile& h : Hostiles()) {
    SCOPED_TRACE(h.what);
    std::filesystem::remove_all("types.txt");
    Put(h, "types.txt");
    if (HasFailure()) break;
    const Rows rentals = Rentals(w);
    Watchdog watchdog("types.txt");

    std::vector<std::string> seen;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TTypeDialog*>(f);
      ASSERT_NE(d, nullptr);
      seen = errors.Texts;
      EXPECT_EQ(Items(*d), std::vector<std::string>{ui::Ansi(u"Новый тип")});
      d->ListTypes->Items().Add("new");
      QTest::mouseClick(d->BtnOK, Qt::LeftButton);
    });
    QTest::mouseClick(w.BtnTypes, Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(errors.Texts,
              (std::vector<std::string>{"File access denied.", "File access denied."}));
    errors.Texts.clear();

    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* editor = dynamic_cast<TAddRowDialog*>(f);
      ASSERT_NE(editor, nullptr);
      seen = errors.Texts;
      EXPECT_EQ(editor->CmbType->Items().Count(), 0);
      QTest::mouseClick(editor->BtnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(w.BtnAdd, Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"File access denied."});
    errors.Texts.clear();

    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TAverageDialog*>(f);
      ASSERT_NE(d, nullptr);
      seen = errors.Texts;
      EXPECT_EQ(d->CmbType->Items().Count(), 0);
      d->Close();
    });
    QTest::mouseClick(w.BtnAverage, Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"File access denied."});
    errors.Texts.clear();

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(Rentals(w), rentals);
    EXPECT_EQ(ReadFileBytes("data.txt"), Register(3));
    ExpectUntouched();
  }
  Form1 = nullptr;
}

}  // namespace
}  // namespace robust
