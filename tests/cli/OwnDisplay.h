#pragma once
// A fixture with an X display of the test's own (Xvfb, which takes the first free display
// number), and the environment of a start of the program on it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <chrono>

#include "cli/Program.h"

namespace cli {

class OnOwnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (scripts/setup installs xvfb)";
    // Xvfb takes the first free display and writes its number on its standard output.
    server_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    ASSERT_TRUE(server_.waitForStarted(10000));
    ASSERT_TRUE(cli::WaitFor(
        [&] {
          server_.waitForReadyRead(100);
          display_ += server_.readAllStandardOutput();
          return display_.endsWith('\n');
        },
        std::chrono::seconds(20)))
        << "Xvfb gave no display";
    display_ = ":" + display_.trimmed();
  }
  void TearDown() override {
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
  }

  // A start's environment (StartEnvironment) on this display, through Qt's X11 platform, and
  // outside any desktop session the test itself runs in.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = cli::StartEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("SESSION_MANAGER");
    return env;
  }

  QString display_;

 private:
  QProcess server_;
};

}  // namespace cli
