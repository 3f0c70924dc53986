#include "ui/Application.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSessionManager>
#include <QThreadPool>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "core/Errors.h"
#include "core/SystemCallsProgram.h"
#include "ui/Forms.h"
#include "ui/MemoryReserve.h"
#include "ui/PaintRoom.h"
#include "ui/QtText.h"
#include "ui/StartRoom.h"

namespace ui {

TApplication* Application = nullptr;

namespace {

std::string& ExeNameForTesting() {
  static std::string name;
  return name;
}

// The toolkit's own work can run out of memory too (a window's picture sent to the display,
// a font's glyphs), and Qt then throws from inside its event handling, where nothing would
// catch it and the program would end. Caught here, it is reported like a handler's failure;
// one that happens while that report is up is passed over, the event left undone. A window's
// paint is given its room first (ui/PaintRoom), and is put off where there is none; a failure
// inside a paint is reported once the paint is over, since a box run from within it would paint
// into a picture that is still being painted.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    QWidget* const window = event != nullptr ? PaintedWindow(receiver, *event) : nullptr;
    if (window == nullptr) return Deliver(receiver, event);
    const TPaintRoom room(*window);
    if (!room) {
      // An exposure still reaches the window, with its painting off: the window learns that
      // it is shown, without which it would never paint.
      if (event->type() == QEvent::Expose && window->updatesEnabled()) {
        window->setUpdatesEnabled(false);
        (void)Deliver(receiver, event);
        window->setUpdatesEnabled(true);
      }
      RepaintLater(window);
      return true;
    }
    ++painting_;
    const bool done = Deliver(receiver, event);
    if (--painting_ == 0 && putOff_) Report(std::exchange(putOff_, nullptr));
    return done;
  }

 private:
  bool Deliver(QObject* receiver, QEvent* event) {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      if (painting_ == 0)
        Report(std::current_exception());
      else if (!putOff_)
        putOff_ = std::current_exception();
      return false;
    }
  }
  static void Report(std::exception_ptr failure) noexcept {
    static bool reporting = false;
    if (!reporting && Application != nullptr) {
      reporting = true;
      Application->HandleException(nullptr, std::move(failure));
      reporting = false;
    }
  }

  int painting_ = 0;
  std::exception_ptr putOff_;
};

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return text;
}

std::string TitleOfProgramFile(std::string_view path) {
  const auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  // The file name is UTF-8 here; the case change works on characters, not bytes.
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (text.isEmpty()) return {};
  return FromQt(text.left(1) + text.mid(1).toLower());
}

namespace {

// Qt's painting hands big fills to its thread pool and waits for them; a pool thread that
// cannot be started then leaves the painting waiting for ever. The pool's threads are started
// here, while there is room, and kept (they never expire), so that none has to start later.
void KeepPaintingThreads() {
  constexpr int kThreads = 2;
  QThreadPool* const pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(kThreads);
  pool->setExpiryTimeout(-1);
  auto started = std::make_shared<QSemaphore>();
  auto go = std::make_shared<QSemaphore>();
  for (int i = 0; i < kThreads; ++i)
    pool->start([started, go] {
      started->release();
      go->acquire();
    });
  // Each task holds its thread until all have one, so that each gets a thread of its own.
  (void)started->tryAcquire(kThreads, 2000);
  go->release(kThreads);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) {
  PrepareForShortMemory();
  if (QApplication::instance() == nullptr)
    qtApplication_ = std::make_unique<TQtApplication>(argc, argv);
  // The main window's close ends the program, whatever other windows are about.
  QApplication::setQuitOnLastWindowClosed(false);
#if QT_CONFIG(sessionmanager)
  // Programs on this layer keep no session state: a desktop session saved while one runs never
  // starts it again, which would hand it Qt's -session option at the next login. A session
  // manager asks for the data, the state or both; the hint goes with each answer.
  const auto never = [](QSessionManager& manager) {
    manager.setRestartHint(QSessionManager::RestartNever);
  };
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, never);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, never);
#endif
  Application = this;
  KeepPaintingThreads();
  // The accessibility bridge starts the session bus's thread and waits for it; started from the
  // first control made, or from the error box, it would come when memory may have run out. It is
  // started now, on the room set aside for the start-up's threads (ui/StartRoom).
  (void)QAccessible::isActive();
  MemoryReserve().Take();
}

TApplication::~TApplication() {
  // Newest first, so that a dialog goes before the window it was made for.
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize(const TDesktopIdentity& desktop) {
  // The calendar's month and day names come from the default locale; the regional settings
  // that dates and numbers follow are core's and stay as they are.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  if (!desktop.ApplicationId.empty()) {
    const QString id = QString::fromUtf8(desktop.ApplicationId);
    // The desktop entry's name, by which a Wayland desktop finds the window's icon and name.
    QGuiApplication::setDesktopFileName(id);
    // The windows' icon: the desktop theme's icon of that name, as the menu shows it, else the
    // program's own, built in (a window manager need not match windows to the desktop entry).
    const QIcon own(QString::fromUtf8(desktop.IconResource));
    QApplication::setWindowIcon(QIcon::fromTheme(id, own));
  }
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QLocale(QLocale::Russian), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator.get()))
    translator_ = std::move(translator);
}

void TApplication::Adopt(TForm* form) { forms_.push_back(form); }

void TApplication::Forget(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Created(TForm* form) {
  if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  QApplication::exec();
}

void TApplication::Terminate() { QApplication::exit(0); }

std::string TApplication::Title() const {
  if (!ExeNameForTesting().empty()) return TitleOfProgramFile(ExeNameForTesting());
  return TitleOfProgramFile(QApplication::applicationFilePath().toStdString());
}

void testing::SetExeName(std::string path) { ExeNameForTesting() = std::move(path); }

void TApplication::Fire(const TNotifyEvent& event, TObject* sender) noexcept {
  if (event) Guard(sender, [&] { event(sender); });
}

void TApplication::HandleException(TObject* sender, std::exception_ptr failure) noexcept {
  std::string message;
  bool outOfMemory = false;
  try {
    std::rethrow_exception(failure);
  } catch (const core::Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";  // the platform's own text
    outOfMemory = true;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  // The box itself needs memory (its window, its text, its icon): the reserve kept for it is
  // given back first, and taken again once the box is closed.
  if (outOfMemory) MemoryReserve().Release();
  try {
    if (OnException)
      OnException(sender, message);
    else
      ShowException(sender, message);
  } catch (...) {
    // A failing report must not take the program down; there is nothing left to tell.
  }
  // What the box freed is handed back to the system first (the C library keeps freed memory
  // at the top of its heap), so that the room can be set aside whole again for the next box.
  if (outOfMemory) {
    core::sys::TrimHeap();
    MemoryReserve().Take();
  }
}

namespace {

// The window a box belongs to: the window of the control whose handler failed, when it is up,
// else the nearest owner of that window that is up (a dialog's show handler runs before the
// dialog shows: its box comes from the window that opens it); else the window the user is in;
// none at start-up, before any window is shown.
QWidget* BoxParent(TObject* sender) {
  for (QWidget* w = dynamic_cast<QWidget*>(sender); w != nullptr; w = w->parentWidget()) {
    w = w->window();
    if (w->isVisible()) return w;
  }
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible())
    return active;
  return nullptr;
}

// Runs a message box of the application as the error box and the question box are run: in the
// windows' face, application-modal, the window that was active getting the focus back
// afterwards. Its text is shown as it is, never as markup: a cell's "<b>5</b>" named in an
// error is five characters to read, not a bold digit. The box is a child of its window, so that
// the window system keeps it over that window (a transient window on X11,
// xdg_toplevel.set_parent on Wayland); it lives on the heap, since a child on the stack would be
// deleted twice should its window go first, and is deleted here. The result is the role of the
// button pressed (QMessageBox::InvalidRole when the box went without one).
QMessageBox::ButtonRole RunBox(QMessageBox* made) {
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focused = QApplication::focusWidget();
  QPointer<QMessageBox> box = made;
  // The windows' face, whatever the desktop's default: where only the fonts the package
  // depends on are installed, fontconfig's "sans-serif" can be a monospaced face. The size
  // stays the desktop's, not the font of the window the box belongs to.
  QFont face = QApplication::font("QMessageBox");
  face.setFamilies(DesignFont("MS Sans Serif", 0).families());
  face.setResolveMask(QFont::AllPropertiesResolved);
  box->setFont(face);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::ApplicationModal);
  box->exec();
  QMessageBox::ButtonRole answer = QMessageBox::InvalidRole;
  if (box && box->clickedButton() != nullptr) answer = box->buttonRole(box->clickedButton());
  delete box;
  if (active) {
    active->activateWindow();
    if (focused && focused->window() == active) focused->setFocus(Qt::OtherFocusReason);
  }
  return answer;
}

}  // namespace

void TApplication::ShowException(std::string_view message) { ShowException(nullptr, message); }

void TApplication::ShowException(TObject* sender, std::string_view message) {
  RunBox(new QMessageBox(QMessageBox::Critical, ToQt(Title()), ToQt(ErrorBoxText(message)),
                         QMessageBox::Ok, BoxParent(sender)));
}

bool TApplication::Ask(std::string_view question, TObject* sender) {
  if (OnQuestion) return OnQuestion(std::string(question));
  auto* box = new QMessageBox(QMessageBox::Question, ToQt(Title()), ToQt(std::string(question)),
                              QMessageBox::NoButton, BoxParent(sender));
  // The answers in Russian whether or not Qt's translations are installed.
  QPushButton* const yes = box->addButton(QString::fromUtf8("Да"), QMessageBox::YesRole);
  QPushButton* const no = box->addButton(QString::fromUtf8("Нет"), QMessageBox::NoRole);
  box->setDefaultButton(no);
  box->setEscapeButton(no);
  // Enter presses the focused answer, as everywhere in the program: the default follows the
  // focus.
  QObject::connect(qApp, &QApplication::focusChanged, box, [yes, no](QWidget*, QWidget* now) {
    if (now == yes || now == no) static_cast<QPushButton*>(now)->setDefault(true);
  });
  return RunBox(box) == QMessageBox::YesRole;
}

}  // namespace ui
