#include "ui/Application.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace ui {

TApplication* Application = nullptr;

namespace {

std::string& ExeNameForTesting() {
  static std::string name;
  return name;
}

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

std::string UserDataFolder(std::string_view folderName) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/')
    return std::string(dataHome) + "/" + std::string(folderName);
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] != '\0' ? home : "";
  if (base.empty())
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
      base = user->pw_dir;
  return base + "/.local/share/" + std::string(folderName);
}

void EnterUserDataFolder(std::string_view folderName, std::initializer_list<const char*> newFiles) {
  const std::filesystem::path folder = UserDataFolder(folderName);
  std::error_code error;
  const bool made = std::filesystem::create_directories(folder, error);
  if (!error && chdir(folder.c_str()) != 0) error.assign(errno, std::generic_category());
  if (error) throw core::EInOutError(core::ErrnoToInOutCode(error.value()));
  if (!made) return;
  for (const char* name : newFiles) {
    // Never over a file that is there: another copy of the program may have made it meanwhile.
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw core::EInOutError(core::ErrnoToInOutCode(errno));
    if (fd >= 0) close(fd);
  }
}

TApplication::TApplication(int& argc, char** argv) {
  if (QApplication::instance() == nullptr)
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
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
  try {
    std::rethrow_exception(failure);
  } catch (const core::Exception& e) {
    message = e.Message();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  try {
    if (OnException)
      OnException(sender, message);
    else
      ShowException(sender, message);
  } catch (...) {
    // A failing report must not take the program down; there is nothing left to tell.
  }
}

namespace {

// The window an error box belongs to: the window of the control whose handler failed, when
// it is up, else the nearest owner of that window that is up (a dialog's show handler runs
// before the dialog shows: its box comes from the window that opens it); else the window the
// user is in; none at start-up, before any window is shown.
QWidget* ErrorBoxParent(TObject* sender) {
  for (QWidget* w = dynamic_cast<QWidget*>(sender); w != nullptr; w = w->parentWidget()) {
    w = w->window();
    if (w->isVisible()) return w;
  }
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible())
    return active;
  return nullptr;
}

}  // namespace

void TApplication::ShowException(std::string_view message) { ShowException(nullptr, message); }

void TApplication::ShowException(TObject* sender, std::string_view message) {
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focused = QApplication::focusWidget();
  QWidget* parent = ErrorBoxParent(sender);
  // The box is a child of its window, so that the window system keeps it over that window (a
  // transient window on X11, xdg_toplevel.set_parent on Wayland). It lives on the heap: a
  // child on the stack would be deleted twice should its window go first.
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, ToQt(Title()),
                                              ToQt(ErrorBoxText(message)), QMessageBox::Ok, parent);
  // The windows' face, whatever the desktop's default: where only the fonts the package
  // depends on are installed, fontconfig's "sans-serif" can be a monospaced face. The size
  // stays the desktop's, not the font of the window the box belongs to.
  QFont face = QApplication::font("QMessageBox");
  face.setFamilies(DesignFont("MS Sans Serif", 0).families());
  face.setResolveMask(QFont::AllPropertiesResolved);
  box->setFont(face);
  box->setWindowModality(Qt::ApplicationModal);
  box->exec();
  delete box;
  if (active) {
    active->activateWindow();
    if (focused && focused->window() == active) focused->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace ui
