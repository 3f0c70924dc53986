#pragma once
// A fixture with an X display of the test's own (Xvfb, which takes the first free display
// number), and the environment of a start of the program on it: that display, no session bus
// and a runtime folder of the test's own, so that nothing else running on the machine is met.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <chrono>

#include "cli/Program.h"

namespace cli {

class OnOwnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (scripts/setup installs xvfb)";
    ASSERT_TRUE(runtime_.isValid());
    // Xvfb takes the first free display and writes its number on its standard output; it never
    // resets (which it would do whenever its last client left, dropping a connection made
    // meanwhile, such as the next xwininfo's or the program's).
    server_.start(
        xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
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
  // outside any desktop session the test itself runs in: no session manager, and a session bus
  // address where no bus listens (without one, the bus library could start a bus for the
  // display), in a runtime folder of this test's.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = cli::StartEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_.filePath("no-bus"));
    env.remove("AT_SPI_BUS_ADDRESS");
    env.remove("SESSION_MANAGER");
    return env;
  }

  QString display_;

 private:
  QTemporaryDir runtime_;
  QProcess server_;
};

}  // namespace cli
