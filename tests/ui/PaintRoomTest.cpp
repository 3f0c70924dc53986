// A window's paint where the address space is short: it gets the room for its picture from the
// error box's reserve, waits where there is none, and a failure inside it is reported once it
// is over. Each case runs in a child process whose address space is limited and then filled;
// a child that hangs is ended by an alarm.
#include "common/Posix.h"
#ifdef PROKAT_TEST_RLIMIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/AddressSpaceLimit.h"
#include "ui/Application.h"
#include "ui/MemoryReserve.h"

namespace {

// Paints itself green with a gradient, as the style paints buttons and scroll bars: the
// toolkit's gradient cache is what stayed locked when a paint ran out of memory.
class TGreenWindow : public QWidget {
 public:
  TGreenWindow() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Fewer than 96 lines, which the toolkit fills on one thread: a forked child has none of
    // its painting threads.
    resize(400, 80);
  }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter painter(this);
    QLinearGradient green(0, 0, width(), height());
    green.setColorAt(0, Qt::green);
    green.setColorAt(1, Qt::green);
    painter.fillRect(rect(), green);
  }
};

// Whether the window's picture, as the platform holds it for the display, is green.
bool ShownGreen(const QWidget& window) {
  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == Qt::green;
}

void ProcessEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The address space of a child process, limited to a little above what it uses and then filled
// but for a slack: Fill maps every page but those, Free gives them all back.
class TFilledRoom {
 public:
  TFilledRoom() { held_.reserve(1 << 16); }
  ~TFilledRoom() { Free(); }
  TFilledRoom(const TFilledRoom&) = delete;
  TFilledRoom& operator=(const TFilledRoom&) = delete;
  static bool Limit() { return LimitAddressSpaceToUsePlus(std::size_t{64} << 20); }
  void Fill(std::size_t slack) {
    void* const kept = Map(slack);
    for (std::size_t piece = std::size_t{1} << 20; piece >= 4096; piece /= 2)
      while (held_.size() < held_.capacity()) {
        void* const room = Map(piece);
        if (room == nullptr) break;
        held_.emplace_back(room, piece);
      }
    if (kept != nullptr) munmap(kept, slack);
  }
  void Free() {
    for (const auto& [room, size] : held_) munmap(room, size);
    held_.clear();
  }

 private:
  static void* Map(std::size_t size) {
    void* const room =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
  }
  std::vector<std::pair<void*, std::size_t>> held_;
};

// AddressSanitizer reserves terabytes of address space for itself: the child's limit would not
// hold, and filling its room would leave the sanitizer none.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Runs the case in a child process: its exit code, or 100 + the signal that ended it (SIGALRM
// when it hung).
int InAChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(30);
    if (!TFilledRoom::Limit()) _exit(90);
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Less than the window's picture (400 x 80 x 4 bytes), room for the odd small allocation.
constexpr std::size_t kSlack = std::size_t{64} << 10;

// Short of room but for the reserve: the window is painted, twice (the second paint once waited
// for ever on a lock the failed first one held), no failure is reported, and the reserve is
// set aside again once there is room.
TEST(PaintRoom, AWindowShortOfRoomIsPaintedOnTheReservesRoomWhichIsTakenAgainOnceThereIsRoom) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  const int code = InAChild([] {
    int reports = 0;
    ui::Application->OnException = [&](ui::TObject*, const std::string&) { ++reports; };
    if (!ui::MemoryReserve().Take()) return 91;
    TGreenWindow window;
    TFilledRoom room;
    room.Fill(kSlack);
    window.show();
    ProcessEventsFor(300);
    const int firstPaints = window.paints;
    window.update();
    ProcessEventsFor(300);
    // The paint kept part of the reserve's room: the reserve is whole again after a paint once
    // there is room.
    room.Free();
    window.update();
    ProcessEventsFor(300);
    const bool reserveHeld = ui::MemoryReserve().Held();
    int missing = 0;
    if (firstPaints == 0) missing |= 1;
    if (window.paints <= firstPaints) missing |= 2;
    if (!ShownGreen(window)) missing |= 4;
    if (reports != 0) missing |= 8;
    if (!reserveHeld) missing |= 16;
    return missing;
  });
  EXPECT_EQ(code, 0) << "bits 1: no first paint; 2: no second paint; 4: the picture shown is "
                        "not the window's; 8: a failure was reported; 16: the reserve was not "
                        "taken again; 114: the child hung";
}

// No room at all, the reserve already given back: the paint waits, nothing is reported, the
// program goes on; once there is room the window is painted without being asked again.
TEST(PaintRoom, WithNoRoomAtAllThePaintWaitsAndComesOnceThereIsRoom) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  const int code = InAChild([] {
    int reports = 0;
    ui::Application->OnException = [&](ui::TObject*, const std::string&) { ++reports; };
    ui::MemoryReserve().Release();
    TGreenWindow window;
    TFilledRoom room;
    room.Fill(kSlack);
    window.show();
    ProcessEventsFor(500);
    const int paintsWhileShort = window.paints;
    room.Free();
    ProcessEventsFor(1000);
    int missing = 0;
    if (paintsWhileShort != 0) missing |= 1;
    if (window.paints == 0) missing |= 2;
    if (!ShownGreen(window)) missing |= 4;
    if (reports != 0) missing |= 8;
    return missing;
  });
  EXPECT_EQ(code, 0) << "bits 1: painted with no room; 2: not painted once there was room; 4: "
                        "the picture shown is not the window's; 8: a failure was reported; 114: "
                        "the child hung";
}

// Paints nothing but a failure, the first time.
class TFailingPart : public QWidget {
 public:
  using QWidget::QWidget;
  bool failed = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (failed) return;
    failed = true;
    throw std::bad_alloc();
  }
};

class TPaintedPart : public QWidget {
 public:
  using QWidget::QWidget;
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = true; }
};

// Memory that runs out in the paint of one part of a window is reported after the whole window
// is painted, the part after it included: a box shown from within the paint painted into a
// picture still being painted (Qt: "QBackingStore::endPaint() called with active painter"; the
// X library then aborted).
TEST(PaintRoom, AFailureInsideAPaintIsReportedOnceThePaintIsOver) {
  const int code = InAChild([] {
    int reports = 0;
    bool restPaintedFirst = false;
    QWidget window;
    window.resize(200, 100);
    auto* const failing = new TFailingPart(&window);
    failing->setGeometry(0, 0, 100, 100);
    auto* const rest = new TPaintedPart(&window);
    rest->setGeometry(100, 0, 100, 100);
    ui::Application->OnException = [&](ui::TObject*, const std::string& message) {
      if (message == "Out of memory") ++reports;
      restPaintedFirst = rest->painted;
    };
    window.show();
    ProcessEventsFor(300);
    int missing = 0;
    if (!failing->failed) missing |= 1;
    if (reports != 1) missing |= 2;
    if (!restPaintedFirst) missing |= 4;
    return missing;
  });
  EXPECT_EQ(code, 0) << "bits 1: the failing part was not painted; 2: not one report of the "
                        "failure; 4: reported before the rest of the window was painted";
}

}  // namespace
#endif  // PROKAT_TEST_RLIMIT
