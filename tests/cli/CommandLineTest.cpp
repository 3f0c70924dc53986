// The program's command line, the real program run as a process: --help and --version print
// and end without a window (and without a display to open one on), a command line that is
// not understood ends with status 2 before any file is touched, without a display the program
// says so in one line and ends with status 1, and --user-data is taken wherever it stands.
// On Windows the program is prokat.exe under Wine: a program of the windows subsystem, it has
// no console of its own, but prints to the output it is given, as here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <optional>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "common/Posix.h"
#include "common/TestMain.h"

#ifdef _WIN32
#include <windows.h>
#endif

void PrepareTestProcess(int& argc, char** argv) {
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  (void)application;
}

namespace {

using cli::AsPrinted;
using cli::FilesHere;
using cli::Program;

// No display of any kind: a program that opened a window here would fail to start.
QProcessEnvironment WithoutADisplay() {
  QProcessEnvironment env = cli::StartEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  return env;
}

std::string Joined(const QStringList& arguments) { return arguments.join(' ').toStdString(); }

// The program names itself by its file's name: prokat, on Windows prokat.exe.
const std::string kName = QFileInfo(PROKAT_PROGRAM).fileName().toStdString();

const std::string kUsage =
    "Usage: " + kName +
    " [options]\n"
    "Keeps a register of sports-equipment rentals. Started from a terminal, it keeps its\n"
    "files data.txt and types.txt in the current folder.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n"
#ifdef _WIN32
    "  --user-data    Keep data.txt and types.txt in the user's data folder,\n"
    "                 %APPDATA%\\prokat, made when missing, instead of the current\n"
    "                 folder.\n";
#else
    "  --user-data    Keep data.txt and types.txt in the user's data folder,\n"
    "                 $XDG_DATA_HOME/prokat (~/.local/share/prokat), made when\n"
    "                 missing, instead of the current folder.\n";
#endif

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutADisplayOrAFile) {
  const std::string version = kName + " " + PROKAT_VERSION + "\n";
  const struct Case {
    QStringList arguments;
    std::string out;
  } cases[] = {
      {{"--help"}, kUsage},
      {{"-h"}, kUsage},
      {{"--user-data", "--help"}, kUsage},  // --user-data never gets as far as the folder
      {{"--help", "--user-data"}, kUsage},
      {{"--version", "--help"}, kUsage},
      {{"--version"}, version},
      {{"-v"}, version},
      {{"--user-data", "--version"}, version},
  };
  for (const Case& c : cases) {
    Program program(c.arguments, WithoutADisplay());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << Joined(c.arguments) << ": still running";
    EXPECT_EQ(program.Status(), 0) << Joined(c.arguments) << "\n" << program.Err();
    EXPECT_EQ(program.Out(), AsPrinted(c.out)) << Joined(c.arguments);
    EXPECT_EQ(program.Err(), "") << Joined(c.arguments);
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"home"}) << Joined(c.arguments);
  }
}

#ifdef PROKAT_TEST_DEV_FULL
// An output that cannot be written: a full disk.
struct UnwritableOutput {
  explicit UnwritableOutput(QProcess& process) { process.setStandardOutputFile("/dev/full"); }
  static constexpr const char* kWhy = "No space left on device";
};
#else
// An output that cannot be written: Windows has no full device, so a file opened for reading
// alone, given the program as its standard output.
struct UnwritableOutput {
  explicit UnwritableOutput(QProcess& process) {
    WriteFileBytes("output", "");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    file_ = CreateFileW(L"output", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                        OPEN_EXISTING, 0, nullptr);
    process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments* arguments) {
      arguments->startupInfo->hStdOutput = file_;
    });
  }
  ~UnwritableOutput() { CloseHandle(file_); }
  UnwritableOutput(const UnwritableOutput&) = delete;
  UnwritableOutput& operator=(const UnwritableOutput&) = delete;
  static constexpr const char* kWhy = "Bad file descriptor";

 private:
  HANDLE file_;
};
#endif

// Help or version that cannot be written is no success: a line on standard error, and status 1.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenEndWithStatus1) {
  for (const char* option : {"--help", "--version", "-h", "-v"}) {
    SCOPED_TRACE(option);
    QProcess process;
    process.setProcessEnvironment(WithoutADisplay());
    process.setStandardInputFile(QProcess::nullDevice());
    const UnwritableOutput output(process);
    process.start(cli::ProgramFile(), {option});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              AsPrinted(kName + ": cannot write the output: " + UnwritableOutput::kWhy + "\n"));
  }
}

// The toolkit's own options are mistakes like any other: the toolkit is never shown them. With
// a platform that needs no display, a program that took the line would open its windows and
// keep running.
TEST(CommandLine, AMistakeIsReportedWithTheUsageAndEndsWithStatus2TouchingNoFile) {
  const struct Case {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{"-style", "fusion"}, "Unknown option 'style'."},
      {{"-stylesheet", "colours.qss"}, "Unknown option 'stylesheet'."},
      {{"-reverse"}, "Unknown option 'reverse'."},
      {{"-platform", "offscreen"}, "Unknown option 'platform'."},
      {{"-reverse", "--user-data"}, "Unknown option 'reverse'."},
      {{"--user-data", "-session", "x"}, "Unknown option 'session'."},
      {{"--bogus"}, "Unknown option 'bogus'."},
      {{"-x", "-y"}, "Unknown options: x, y."},
      {{"data.txt"}, "Unexpected argument 'data.txt'."},
      {{"--user-data", "extra"}, "Unexpected argument 'extra'."},
      {{"--", "--user-data"}, "Unexpected argument '--user-data'."},
      {{"--user-data=elsewhere"}, "Unexpected value after '--user-data'."},
      {{"--help", "--bogus"}, "Unknown option 'bogus'."},
  };
  for (const Case& c : cases) {
    QProcessEnvironment env = cli::StartEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    Program program(c.arguments, env);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << Joined(c.arguments) << ": still running";
    EXPECT_EQ(program.Status(), 2) << Joined(c.arguments);
    EXPECT_EQ(program.Out(), "") << Joined(c.arguments);
    EXPECT_EQ(program.Err(), AsPrinted(kName + ": " + c.error + "\n" + kUsage))
        << Joined(c.arguments);
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"home"}) << Joined(c.arguments);
  }
}

#ifdef PROKAT_TEST_DISPLAY
// Started where there is no display (over ssh without X forwarding, say): one line says so on
// standard error and the program ends with status 1, as an exit and not a crash, before any
// file is touched. Display variables set but empty are no display either.
TEST(CommandLine, WithoutADisplayOneLineSaysSoAndTheProgramEndsWithStatus1) {
  const std::string line =
      "prokat: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it in a desktop "
      "session (over ssh, with X forwarding: ssh -X)\n";
  const struct Case {
    QStringList arguments;
    bool emptyVariables;
  } cases[] = {{{}, false}, {{"--user-data"}, false}, {{}, true}};
  for (const Case& c : cases) {
    QProcessEnvironment env = WithoutADisplay();
    if (c.emptyVariables)
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.insert(name, "");
    Program program(c.arguments, env);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << Joined(c.arguments) << ": still running";
    EXPECT_EQ(program.Status(), 1) << Joined(c.arguments) << "\n" << program.Err();
    EXPECT_EQ(program.Err(), line) << Joined(c.arguments);
    EXPECT_EQ(program.Out(), "") << Joined(c.arguments);
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"home"}) << Joined(c.arguments);
  }
}

// Whether an X server serves display n on this machine, or has left its marks of doing so: its
// socket file or lock file, or a socket of its name in the abstract namespace, which a server
// under another file-system root that shares the network shows too. Unknown counts as served.
bool DisplayServed(int n) {
  const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
  if (QFile::exists(socket) || QFile::exists("/tmp/.X" + QByteArray::number(n) + "-lock"))
    return true;
  QFile sockets("/proc/net/unix");  // the path of each, the abstract ones as @name
  if (!sockets.open(QIODevice::ReadOnly)) return true;
  for (const QByteArray& line : sockets.readAll().split('\n')) {
    const QByteArray path = line.mid(line.lastIndexOf(' ') + 1);
    if (path == socket || path == "@" + socket) return true;
  }
  return false;
}

// A display number that no server serves now, picked at random far above those that servers
// started with -displayfd take (the first free ones from 0 up), so that none is likely to take
// it meanwhile either.
std::optional<int> UnservedDisplay() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int n = QRandomGenerator::global()->bounded(10000, 60000);
    if (!DisplayServed(n)) return n;
  }
  return std::nullopt;
}

// A display that is named but cannot be reached (a stale DISPLAY, one whose socket path does
// not exist, a Wayland compositor that is gone): the toolkit finds it and gives up; the program
// says why in one line, alone, and ends with status 1 rather than an abort, before any file is
// touched. None of them may be one that something else on the machine serves.
TEST(CommandLine, ADisplayThatCannotBeReachedIsOneLineAndStatus1) {
  const std::optional<int> unserved = UnservedDisplay();
  ASSERT_TRUE(unserved) << "no display number is known to be free here";
  const std::string stale = "unix:" + std::to_string(*unserved);
  const std::string path = QDir::current().filePath("no-such-server/X0").toStdString();
  const struct Case {
    const char* variable;
    std::string value;
    std::string line;  // empty: any one line of that form (the reason depends on the plugins)
  } cases[] = {
      {"DISPLAY", stale, "prokat: no display: could not connect to display " + stale + "\n"},
      {"DISPLAY", path, "prokat: no display: could not connect to display " + path + "\n"},
      {"WAYLAND_DISPLAY", "prokat-no-such-display", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QProcessEnvironment env = WithoutADisplay();
    env.insert(c.variable, QString::fromStdString(c.value));
    env.insert("XDG_RUNTIME_DIR", QDir::currentPath());
    Program program({}, env);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << c.variable << ": still running";
    EXPECT_EQ(program.Status(), 1) << c.variable << "\n" << program.Err();
    const std::string err = program.Err();
    if (!c.line.empty()) {
      EXPECT_EQ(err, c.line) << c.variable;
    }
    EXPECT_EQ(err.rfind("prokat: no display: ", 0), 0u) << c.variable << ": " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << c.variable << ": " << err;
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"home"}) << c.variable;
  }
}
#endif

// Started as the menu starts it, with the option first or anywhere after it: the user's data
// folder is made, with the two files empty, and nothing in the folder it was started in. The
// program then waits for the user.
TEST(CommandLine, UserDataMakesTheDataFolderWithEmptyFilesWhereverTheOptionStands) {
  for (const QStringList& arguments :
       {QStringList{"--user-data"}, QStringList{"--user-data", "--user-data"}}) {
    QDir("home").removeRecursively();
    QProcessEnvironment env = cli::StartEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    Program program(arguments, env);
    ASSERT_TRUE(program.Started());
    const QString data = QString(cli::kDataFolder) + "/data.txt";
    const QString types = QString(cli::kDataFolder) + "/types.txt";
    EXPECT_TRUE(cli::WaitFor([&] { return QFile::exists(data) && QFile::exists(types); },
                             std::chrono::seconds(20)))
        << Joined(arguments);
    EXPECT_TRUE(program.Running()) << Joined(arguments) << "\n" << program.Err();
    EXPECT_EQ(QFile(data).size(), 0);
    EXPECT_EQ(QFile(types).size(), 0);
    // Every folder on the way from home (home/.local, home/.local/share; on Windows
    // home/AppData, home/AppData/Roaming), the data folder, and in it the two files.
    std::vector<std::string> made;
    for (const QString& part : QString(cli::kDataFolder).split('/'))
      made.push_back((made.empty() ? "" : made.back() + "/") + part.toStdString());
    made.push_back(made.back() + "/data.txt");
    made.push_back(made[made.size() - 2] + "/types.txt");
    EXPECT_EQ(FilesHere(), made) << Joined(arguments);
  }
}

}  // namespace
