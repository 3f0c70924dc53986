// The program on a Linux desktop: every control of the four windows has the name a screen
// reader announces, Qt's own texts are Russian once the application is initialised, and the
// menu's start keeps the files in the user's data folder.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramIdentity.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/CodePageText.h"
#include "common/Posix.h"
#include "common/TestMain.h"
#include "core/Errors.h"
#include "ui/Application.h"
#include "ui/Grids.h"
#include "ui/UserData.h"

namespace {

QString NameOf(QWidget* control) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

// The windows with the files their creation reads, all empty.
struct Windows {
  Windows() {
    WriteFileBytes("data.txt", "");
    WriteFileBytes("types.txt", "");
    main = std::make_unique<TForm1>(nullptr);
    add = std::make_unique<TAddRowDialog>(nullptr);
    types = std::make_unique<TTypeDialog>(nullptr);
    average = std::make_unique<TAverageDialog>(nullptr);
  }
  std::unique_ptr<TForm1> main;
  std::unique_ptr<TAddRowDialog> add;
  std::unique_ptr<TTypeDialog> types;
  std::unique_ptr<TAverageDialog> average;
};

// The label a screen reader on Linux reads for a control (Qt's labelled-by relation).
QString LabelOf(QWidget* control) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
  if (a == nullptr) return {};
  const auto labels = a->relations(QAccessible::Label);
  return labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
}

TEST(AccessibleNames, EveryControlIsAnnouncedByItsCaptionOrItsLabel) {
  Windows w;
  struct Case {
    QWidget* control;
    const char* name;
    bool labelled;  // a label of the layout names it
  } cases[] = {
      // Buttons and check boxes by their captions.
      {w.main->BtnTypes, "Типы инвентаря", false},
      {w.main->BtnAdd, "Добавить запись", false},
      {w.main->BtnEdit, "Править запись", false},
      {w.main->BtnDel, "Удалить запись", false},
      {w.main->BtnSave, "Сохранить изменения", false},
      {w.main->BtnSort, "Сортировать", false},
      {w.main->ChkSort, "По убыванию", false},
      {w.main->BtnAverage, "Показать сводки", false},
      {w.add->BtnOK, "Добавить", false},
      {w.add->BtnCancel, "Отмена", false},
      {w.types->BtnAdd, "Добавить тип", false},
      {w.types->BtnDel, "Удалить тип", false},
      {w.types->BtnCancel, "Закрыть без изменений", false},
      {w.types->BtnOK, "Сохранить изменения", false},
      {w.average->BtnShow, "Показать сводки", false},
      // Input controls by the label on their left.
      {w.add->Picker, "Дата и время", true},
      {w.add->SpinDur, "Продолжительность", true},
      {w.add->SpinPrice, "Цена часа", true},
      {w.add->CmbType, "Тип инвентаря", true},
      {w.add->EditName, "ФИО арендатора", true},
      {w.average->CmbType, "Тип инвентаря", true},
      // Without a label: the command on their left, else the window's caption.
      {w.main->CmbSort, "Сортировать", false},
      {w.average->CmbTime, "Показать сводки", false},
      {w.types->ListTypes, "Типы инвентаря", false},
      // By the names their layouts give them: what is typed there is a type's name; the table
      // holds the rentals, and is not named like the window around it.
      {w.types->EditType, "Название типа", false},
      {w.main->Table, "Записи аренды", false},
  };
  for (const Case& c : cases) {
    const std::string control = c.control->objectName().toStdString();
    // Qt on Linux names a drop-down list by its chosen item; its own name is the property.
    if (qobject_cast<QComboBox*>(c.control) != nullptr)
      EXPECT_EQ(c.control->accessibleName().toStdString(), c.name) << control;
    else
      EXPECT_EQ(NameOf(c.control).toStdString(), c.name) << control;
    EXPECT_EQ(LabelOf(c.control).toStdString(), c.labelled ? c.name : "") << control;
  }

  // No control of the four windows is left without a name (labels read their own text).
  for (ui::TForm* form :
       std::vector<ui::TForm*>{w.main.get(), w.add.get(), w.types.get(), w.average.get()})
    for (QWidget* control : form->findChildren<QWidget*>()) {
      const bool layerControl = dynamic_cast<ui::TObject*>(control) != nullptr ||
                                dynamic_cast<ui::TStringGrid*>(control) != nullptr;
      if (!layerControl || qobject_cast<QLabel*>(control) != nullptr) continue;
      EXPECT_FALSE(NameOf(control).isEmpty() && control->accessibleName().isEmpty())
          << form->objectName().toStdString() << "." << control->objectName().toStdString();
    }
}

TEST(AccessibleNames, ACaptionChangedByCodeIsWhatIsAnnounced) {
  Windows w;
  w.main->BtnSave->SetCaption(Cp("Сохранено"));
  EXPECT_EQ(NameOf(w.main->BtnSave).toStdString(), "Сохранено");
}

// Every caption is whole with the fonts that stand in for the design fonts here: the windows
// scale as a whole on a high-resolution screen, so a caption that fits at 1x fits at any scale.
TEST(Captions, EveryButtonCheckBoxAndLabelHoldsItsWholeText) {
  Windows w;
  for (ui::TForm* form :
       std::vector<ui::TForm*>{w.main.get(), w.add.get(), w.types.get(), w.average.get()})
    for (QWidget* control : form->findChildren<QWidget*>()) {
      if (dynamic_cast<ui::TObject*>(control) == nullptr) continue;
      const std::string where =
          form->objectName().toStdString() + "." + control->objectName().toStdString();
      int room = 0;
      QString text;
      if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
        text = box->text();
      } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        text = button->text();
      } else if (auto* label = qobject_cast<QLabel*>(control)) {
        room = label->contentsRect().width();
        text = label->text();
      } else {
        continue;
      }
      const int needed = control->fontMetrics().horizontalAdvance(text);
      EXPECT_LE(needed, room) << where << " \"" << text.toStdString() << "\"";
      EXPECT_LE(control->fontMetrics().height(), control->height()) << where;
    }
}

// Qt's texts follow the application object's Initialize; the default locale is put back so
// that the rest of the process sees what it saw before.
class RussianQtTexts : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = QLocale();
    ui::Application->Initialize();
  }
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

TEST_F(RussianQtTexts, TheStandardButtonsAndTheEditMenuAreRussian) {
  QMessageBox box(QMessageBox::Critical, "Prokat", "File not found.",
                  QMessageBox::Ok | QMessageBox::Cancel);
  // Qt's Russian translation keeps "OK"; its neighbour shows the translation is in use.
  EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "OK");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "Отмена");
  EXPECT_EQ(box.text().toStdString(), "File not found.");  // the failure's text stays English

  Windows w;
  std::unique_ptr<QMenu> menu(w.add->EditName->createStandardContextMenu());
  std::vector<std::string> texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts.push_back(action->text().split('\t').front().toStdString());
  const std::vector<std::string> expected = {"&Отменить действие", "&Повторить действие",
                                             "&Вырезать",          "&Копировать",
                                             "В&ставить",          "Удалить",
                                             "Выделить всё"};
  EXPECT_EQ(texts, expected);
}

TEST_F(RussianQtTexts, TheCalendarNamesItsMonthsAndDaysInRussian) {
  Windows w;
  QCalendarWidget* calendar = w.add->Picker->Calendar();
  calendar->setCurrentPage(2015, 3);
  auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text().toStdString(), "март");
  EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat).toStdString(), "пн");
  EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
}

#ifdef PROKAT_TEST_SVG_ICON
// The windows carry the program's own icon, built into it, where the desktop's icon theme has
// none of the program's id; the desktop entry's name is that id.
TEST(ProgramIdentity, TheWindowsGetTheBuiltInIconAndTheDesktopEntrysName) {
  ASSERT_TRUE(QFile::exists(kIconResource));
  const QImage own = QIcon(kIconResource).pixmap(32, 32).toImage();
  ASSERT_FALSE(own.isNull()) << "no SVG support (scripts/setup installs libqt6svg6)";
  const QLocale savedLocale;
  ui::Application->Initialize({kApplicationId, kIconResource});
  QLocale::setDefault(savedLocale);
  Windows w;
  EXPECT_EQ(w.main->windowIcon().pixmap(32, 32).toImage(), own);
  EXPECT_EQ(w.add->windowIcon().pixmap(32, 32).toImage(), own);
  EXPECT_EQ(QGuiApplication::desktopFileName(), "ru.prokat.Prokat");
}
#endif

#ifdef PROKAT_TEST_XDG
// The user's data folder under a home and a data home the test makes.
class UserDataFolder : public testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    for (const char* name : {"HOME", "XDG_DATA_HOME"})
      if (const char* value = std::getenv(name))
        saved_.emplace_back(name, std::string(value));
      else
        saved_.emplace_back(name, std::nullopt);
    std::filesystem::create_directory("home");
    home_ = std::filesystem::current_path() / "home";
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    std::filesystem::current_path(start_);
  }

  std::filesystem::path start_, home_;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(UserDataFolder, LiesInTheDataHomeOrInLocalShareOfHome) {
  const std::string home = home_.string();
  struct Case {
    std::optional<std::string> dataHome;
    std::string folder;
  } cases[] = {
      {std::nullopt, home + "/.local/share/prokat"},
      {"", home + "/.local/share/prokat"},
      {"relative/data", home + "/.local/share/prokat"},  // not absolute: ignored
      {home + "/data", home + "/data/prokat"},
  };
  for (const Case& c : cases) {
    if (c.dataHome)
      setenv("XDG_DATA_HOME", c.dataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ui::UserDataFolder(kDataFolderName), c.folder) << c.dataHome.value_or("(unset)");
  }
}

// A home that is not an absolute path is ignored as the data home is, and the user database's
// home taken, as for no HOME at all: the folder never follows the folder started in.
TEST_F(UserDataFolder, ARelativeOrMissingHomeIsTheUserDatabasesHome) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string own = std::string(user->pw_dir) + "/.local/share/prokat";
  const struct {
    std::optional<std::string> home, dataHome;
    std::string folder;
  } cases[] = {
      {"relative/home", std::nullopt, own},
      {".", "", own},
      {"", std::nullopt, own},
      {std::nullopt, std::nullopt, own},
      {"relative/home", "relative/data", own},
      {"relative/home", "/data", "/data/prokat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home.value_or("(unset)") + ", " + c.dataHome.value_or("(unset)"));
    for (const auto& [name, value] : {std::pair{"HOME", c.home}, {"XDG_DATA_HOME", c.dataHome}})
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    EXPECT_EQ(ui::UserDataFolder(kDataFolderName), c.folder);
  }
}

TEST_F(UserDataFolder, IsMadeWhenMissingAndBecomesTheWorkingFolderWhereTheFilesAreRead) {
  unsetenv("XDG_DATA_HOME");
  ui::EnterUserDataFolder(kDataFolderName);
  const std::filesystem::path folder = home_ / ".local/share/prokat";
  EXPECT_EQ(std::filesystem::current_path(), folder);

  // A second start finds the folder and the files saved there.
  WriteFileBytes("types.txt", "Лыжи\r\n");
  std::filesystem::current_path(start_);
  ui::EnterUserDataFolder(kDataFolderName);
  EXPECT_EQ(std::filesystem::current_path(), folder);
  EXPECT_EQ(ReadFileBytes("types.txt"), "Лыжи\r\n");
}

// The folder and the folders made above it are the user's alone, whatever the umask; a folder
// that was there keeps its rights.
TEST_F(UserDataFolder, IsMadeForTheUserAlone) {
  unsetenv("XDG_DATA_HOME");
  std::filesystem::create_directory(home_ / ".local");
  ASSERT_EQ(chmod((home_ / ".local").c_str(), 0755), 0);
  const mode_t savedMask = umask(0);
  ui::EnterUserDataFolder(kDataFolderName, {"data.txt"});
  umask(savedMask);
  for (const auto& [folder, mode] :
       {std::pair{home_ / ".local/share/prokat", 0700}, std::pair{home_ / ".local/share", 0700},
        std::pair{home_ / ".local", 0755}}) {
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << folder;
  }
}

// A first start has nothing to find: the folder made now gets the files, empty. One that was
// there already gets nothing, nor does a file that is there already get emptied.
TEST_F(UserDataFolder, AFolderMadeNowGetsTheNewFilesEmptyAndOneThatWasThereNothing) {
  unsetenv("XDG_DATA_HOME");
  ui::EnterUserDataFolder(kDataFolderName, {"data.txt", "types.txt"});
  EXPECT_EQ(std::filesystem::current_path(), home_ / ".local/share/prokat");
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
  EXPECT_EQ(ReadFileBytes("types.txt"), "");

  std::filesystem::remove("data.txt");
  WriteFileBytes("types.txt", "Лыжи\r\n");
  std::filesystem::current_path(start_);
  ui::EnterUserDataFolder(kDataFolderName, {"data.txt", "types.txt"});
  EXPECT_EQ(ReadFileBytes("data.txt"), std::nullopt);
  EXPECT_EQ(ReadFileBytes("types.txt"), "Лыжи\r\n");
}

// The folder is made, but a file cannot be: the failure is reported like the folder's, from
// inside the folder, which stays the working folder.
TEST_F(UserDataFolder, ANewFileThatCannotBeMadeIsReported) {
  unsetenv("XDG_DATA_HOME");
  try {
    ui::EnterUserDataFolder(kDataFolderName, {"data.txt", "no-such-folder/types.txt"});
    ADD_FAILURE() << "no failure";
  } catch (const core::EInOutError& e) {
    EXPECT_EQ(e.Message(), "File not found");
  }
  EXPECT_EQ(std::filesystem::current_path(), home_ / ".local/share/prokat");
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
}

TEST_F(UserDataFolder, AFolderThatCannotBeMadeIsReportedAndTheWorkingFolderStays) {
  unsetenv("XDG_DATA_HOME");
  std::filesystem::create_directories(home_ / ".local");
  WriteFileBytes("home/.local/share", "a file where the folder should be");
  EXPECT_THROW(ui::EnterUserDataFolder(kDataFolderName), core::EInOutError);
  EXPECT_EQ(std::filesystem::current_path(), start_);

  // A folder the user may not enter.
  std::filesystem::remove(home_ / ".local/share");
  std::filesystem::create_directories(home_ / ".local/share/prokat");
  chmod((home_ / ".local/share/prokat").c_str(), 0);
  if (access((home_ / ".local/share/prokat").c_str(), X_OK) != 0) {  // root enters anyway
    try {
      ui::EnterUserDataFolder(kDataFolderName);
      ADD_FAILURE() << "no failure";
    } catch (const core::EInOutError& e) {
      EXPECT_EQ(e.Message(), "File access denied");
    }
    EXPECT_EQ(std::filesystem::current_path(), start_);
  }
  chmod((home_ / ".local/share/prokat").c_str(), 0700);
}
#else
// Windows: the user's roaming application data, made when missing, becomes the working folder,
// in any script.
TEST(UserDataFolder, LiesInTheRoamingApplicationDataAndIsEnteredInAnyScript) {
  const std::filesystem::path start = std::filesystem::current_path();
  const std::filesystem::path appData = start / u8"Данные 数据 \U0001F3BF";
  const std::u8string saved = std::filesystem::path(_wgetenv(L"APPDATA")).u8string();
  _wputenv_s(L"APPDATA", appData.c_str());
  const std::string folder = ui::UserDataFolder(kDataFolderName);
  const std::u8string expected = (appData / "prokat").u8string();
  EXPECT_EQ(folder, std::string(expected.begin(), expected.end()));
  ui::EnterUserDataFolder(kDataFolderName, {"data.txt"});
  EXPECT_EQ(std::filesystem::current_path(), appData / "prokat");
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
  _wputenv_s(L"APPDATA", std::filesystem::path(saved).c_str());
  std::filesystem::current_path(start);
}
#endif

}  // namespace
