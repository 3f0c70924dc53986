// Things that are no plain files under the names of the program's files: a pipe (whose open
// waits for a writer), a socket, a device (/dev/zero never ends), directly or through a
// symbolic link, and a folder. Each is refused at once with "File access denied.", through the
// real windows: the main window at start and on saving, the type dialog, the record editor and
// the summaries dialog as their commands open them. Nothing is read from it and nothing in the
// folder changes. (Windows has a folder alone: its pipes, sockets and devices never stand in a
// folder under a file's name.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Support.h"
#include "Unit2.h"
#include "Unit4.h"
#include "common/FileKinds.h"
#include "common/Posix.h"
#include "common/TestMain.h"
#include "ui/Forms.h"
#include "ui/UiTestForm.h"

namespace robust {
namespace {

using namespace std::chrono_literals;

// Something named name that is read from: every few seconds until it is destroyed, the
// watchdog opens a pipe of that name for writing and closes it again, which lets an open that
// waits for a writer go on and read an empty file, so that a test fails where it would hang.
class Watchdog {
 public:
  explicit Watchdog(std::string name)
      : name_(std::move(name)), thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          while (!done_.wait_for(lock, 5s, [this] { return stop_; })) {
            fired_ = true;
#ifdef PROKAT_TEST_FIFO
            const int fd = ::open(name_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
#endif
          }
        }) {
  }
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

// What checks at the end that nothing was read from a thing, where that can be seen.
using UntouchedCheck = std::function<void()>;

// One kind of thing put under a file's name: make puts it there.
struct Hostile {
  const char* what;
  std::function<UntouchedCheck(const char* name)> make;
};

#ifdef PROKAT_TEST_FIFO
UntouchedCheck Fifo(const char* name) {
  EXPECT_EQ(::mkfifo(name, 0644), 0);
  return {};
}

// A pipe with bytes waiting in it, held open at both ends until the check has run: the bytes
// still there show that nobody read them.
UntouchedCheck FifoWithLinesWaiting(const char* name) {
  static const char kWaiting[] = "a\r\nb\r\nc\r\nd\r\ne\r\n";
  Fifo(name);
  const int fd = ::open(name, O_RDWR | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, kWaiting, std::strlen(kWaiting)),
            static_cast<ssize_t>(std::strlen(kWaiting)));
  const std::shared_ptr<int> pipe(new int(fd), [](int* p) {
    if (*p >= 0) ::close(*p);
    delete p;
  });
  return [pipe] {
    char buffer[64];
    EXPECT_EQ(::read(*pipe, buffer, sizeof buffer), static_cast<ssize_t>(std::strlen(kWaiting)));
  };
}
#endif

const std::vector<Hostile>& Hostiles() {
  static const std::vector<Hostile> all = {
#ifdef PROKAT_TEST_FIFO
      {"a pipe nobody writes", Fifo},
      {"a pipe with lines waiting", FifoWithLinesWaiting},
      {"a socket",
       [](const char* name) {
         MakeSocket(name);
         return UntouchedCheck();
       }},
      {"a link to /dev/zero",
       [](const char* name) {
         std::filesystem::create_symlink("/dev/zero", name);
         return UntouchedCheck();
       }},
#endif
      {"a folder",
       [](const char* name) {
         std::filesystem::create_directory(name);
         return UntouchedCheck();
       }},
  };
  return all;
}

class HostileFiles : public testing::Test {
 protected:
  void TearDown() override {
    ui::testing::ClearModalHooks();
    untouched_ = {};
  }

  // Puts h under name and remembers what is there.
  void Put(const Hostile& h, const char* name) {
    name_ = name;
    untouched_ = h.make(name);
    kind_ = KindOf(name);
    entries_ = FolderEntries();
  }

  // Nothing was read from it, nothing replaced it, nothing beside it came or went.
  void ExpectUntouched() {
    EXPECT_EQ(KindOf(name_), kind_);
    EXPECT_EQ(FolderEntries(), entries_);
    if (untouched_) untouched_();
    untouched_ = {};
  }

  CapturedErrors errors;
  const char* name_ = nullptr;
  UntouchedCheck untouched_;
  std::string kind_;
  std::vector<std::string> entries_;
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
