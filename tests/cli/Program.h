#pragma once
// The program itself (the build's prokat) as a child process of a test, started in the test's
// working folder with a home of its own there: what it prints, how it ends, and the files it
// leaves behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cli {

// The program's file: named by the build, wherever it is (on Windows from the test program's
// own folder, since the build names it by a path of the build machine's).
inline QString ProgramFile() {
  return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(PROKAT_PROGRAM));
}

// The environment of a start: the test's own, with HOME the folder "home" of the working
// folder (made here) and no XDG_DATA_HOME, so that the user's data folder is
// home/.local/share/prokat; on Windows with APPDATA home/AppData/Roaming, so that it is
// home/AppData/Roaming/prokat.
inline QProcessEnvironment StartEnvironment() {
  QDir().mkpath("home");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QDir::current().absoluteFilePath("home"));
  env.remove("XDG_DATA_HOME");
#ifdef _WIN32
  env.insert("APPDATA",
             QDir::toNativeSeparators(QDir::current().absoluteFilePath("home/AppData/Roaming")));
#endif
  return env;
}

#ifdef _WIN32
inline const char* const kDataFolder = "home/AppData/Roaming/prokat";
#else
inline const char* const kDataFolder = "home/.local/share/prokat";
#endif

// A text as the program prints it: on Windows the C library's text mode ends its lines with
// CR LF.
inline std::string AsPrinted(std::string text) {
#ifdef _WIN32
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, 1, '\r');
#endif
  return text;
}

// Every file and folder under the working folder, by relative path, sorted.
inline std::vector<std::string> FilesHere() {
  std::vector<std::string> paths;
  QDirIterator it(".", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) paths.push_back(QDir().relativeFilePath(it.next()).toStdString());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Polls until done() holds or the time is out; true when it held.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QThread::msleep(50);
  }
  return true;
}

// The program started with arguments; killed when still running at the end.
class Program {
 public:
  Program(const QStringList& arguments, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(ProgramFile(), arguments);
    started_ = process_.waitForStarted(10000);
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  bool Running() const { return process_.state() == QProcess::Running; }
  // Waits for the end; false when the program still runs after the timeout (it opened its
  // windows, say). A crash counts as an end with status -1.
  bool Finish(int timeoutMs = 20000) {
    if (!process_.waitForFinished(timeoutMs)) return false;
    out_ += process_.readAllStandardOutput().toStdString();
    err_ += process_.readAllStandardError().toStdString();
    return true;
  }
  int Status() const {
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  QProcess process_;
  bool started_ = false;
  std::string out_, err_;
};

}  // namespace cli
