// The first start from the menu, the real program on a real X display (Xvfb): it opens straight
// onto its main window, with no error box before it, since the folder it made for itself has
// the two files, empty. Started from a terminal in a folder without the files, it still shows
// the box about the missing data.txt before the main window, as it always has; and so it does
// in a data folder that was there already without the files.
//
// The windows are read as a window manager reads them, from the X server: the program's
// top-level windows are those of its window class, each with its title.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "cli/OwnDisplay.h"
#include "cli/Program.h"

namespace {

using cli::Program;

const char kMainWindow[] = "Прокат спортивного инвентаря";
const char kErrorBox[] = "prokat";  // the application title: the program file's name

class FirstStart : public cli::OnOwnDisplay {
 protected:
  void SetUp() override {
    cli::OnOwnDisplay::SetUp();
    xwininfo_ = QStandardPaths::findExecutable("xwininfo");
    ASSERT_FALSE(xwininfo_.isEmpty()) << "xwininfo is missing (scripts/setup installs x11-utils)";
  }

  // The titles of the program's top-level windows that are shown on the display, as xwininfo
  // lists them. A window made but not yet shown does not count: the main window is made named
  // after the program, as the error box is, and gets its caption just before it is shown. So the
  // title is read again once the window is seen shown; the tree's may be from before.
  std::vector<std::string> Windows() const {
    static const QRegularExpression window(R"re(^\s*(0x[0-9a-f]+) "(.*)": \("prokat" "prokat"\))re",
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression title(R"re(^xwininfo: Window id: 0x[0-9a-f]+ "(.*)"$)re",
                                          QRegularExpression::MultilineOption);
    std::vector<std::string> titles;
    for (auto it = window.globalMatch(XWinInfo({"-root", "-tree"})); it.hasNext();) {
      const QString id = it.next().captured(1);
      if (!XWinInfo({"-id", id}).contains("Map State: IsViewable")) continue;
      const QRegularExpressionMatch now = title.match(XWinInfo({"-id", id}));
      if (now.hasMatch()) titles.push_back(now.captured(1).toStdString());
    }
    return titles;
  }

  QString XWinInfo(const QStringList& arguments) const {
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("LC_ALL", "C.UTF-8");  // the titles as they are, not escaped
    list.setProcessEnvironment(env);
    list.start(xwininfo_, arguments);
    list.waitForFinished(10000);
    return QString::fromUtf8(list.readAllStandardOutput());
  }

  // Waits until the program shows a window; the titles then.
  std::vector<std::string> FirstWindows(const Program& program) const {
    std::vector<std::string> titles;
    cli::WaitFor(
        [&] {
          titles = Windows();
          return !titles.empty() || !program.Running();
        },
        std::chrono::seconds(30));
    return titles;
  }

  QString xwininfo_;
};

TEST_F(FirstStart, FromTheMenuOpensStraightOntoTheMainWindow) {
  Program program({"--user-data"}, Environment());
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(FirstWindows(program), std::vector<std::string>{kMainWindow});
  // The box would have come before the main window; none comes after it either.
  QThread::msleep(500);
  EXPECT_EQ(Windows(), std::vector<std::string>{kMainWindow});
  EXPECT_EQ(QFile(QString(cli::kDataFolder) + "/data.txt").size(), 0);
  EXPECT_EQ(QFile(QString(cli::kDataFolder) + "/types.txt").size(), 0);
}

TEST_F(FirstStart, FromATerminalInAFolderWithoutTheFilesTheBoxStillComesFirst) {
  Program program({}, Environment());
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(FirstWindows(program), std::vector<std::string>{kErrorBox});
  EXPECT_FALSE(QFile::exists("data.txt"));
  EXPECT_FALSE(QFile::exists("types.txt"));
}

// Only a folder made now gets the files: one the user emptied is as a terminal start's.
TEST_F(FirstStart, ADataFolderThatWasThereAlreadyGetsNoFiles) {
  ASSERT_TRUE(QDir().mkpath(cli::kDataFolder));
  Program program({"--user-data"}, Environment());
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(FirstWindows(program), std::vector<std::string>{kErrorBox});
  EXPECT_FALSE(QFile::exists(QString(cli::kDataFolder) + "/data.txt"));
  EXPECT_FALSE(QFile::exists(QString(cli::kDataFolder) + "/types.txt"));
}

}  // namespace
