#include "ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/UserData.h"

namespace ui {

namespace {

// False when the text could not be written whole (a full disk, a closed pipe).
bool Print(std::FILE* stream, const QString& text) {
  const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

// What --help and --version end with: 0 once their text is out, else a line on standard
// error and the failure status, as the shell's tools do.
int PrintedStatus(const QString& name, const QString& text) {
  if (Print(stdout, text)) return 0;
  const int err = errno;
  Print(stderr,
        name + ": cannot write the output: " + QString::fromLocal8Bit(std::strerror(err)) + "\n");
  return OutputFailureStatus;
}

}  // namespace

TCommandLine ReadCommandLine(int argc, const char* const* argv, const TProgramInfo& program) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString name = arguments.isEmpty() ? QString::fromUtf8(program.Name)
                                           : QFileInfo(arguments.front()).fileName();

  QCommandLineParser parser;
  // "-style" is one unknown option, not the five letters s, t, y, l and e.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      "Keeps a register of sports-equipment rentals. Started from a terminal, it keeps its\n"
      "files data.txt and types.txt in the current folder.");
  // Qt's own help option would offer --help-all, which lists the toolkit's options; those are
  // not taken here.
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption showVersion({"v", "version"}, "Show the version and exit.");
  const QCommandLineOption userData(
      QString::fromLatin1(UserDataOption.substr(2)),
      QString("Keep data.txt and types.txt in the user's data folder, %1, made when missing, "
              "instead of the current folder.")
          .arg(QString::fromStdString(UserDataFolderInWords(program.DataFolderName))));
  parser.addOptions({help, showVersion, userData});

  // Without an application object Qt names the program "<executable_name>" in the usage.
  QString usage = parser.helpText();
  usage.replace("<executable_name>", name);

  TCommandLine result;
  QString mistake;
  if (!parser.parse(arguments))
    mistake = parser.errorText();
  else if (!parser.positionalArguments().isEmpty())
    mistake = QString("Unexpected argument '%1'.").arg(parser.positionalArguments().front());
  if (!mistake.isEmpty()) {
    Print(stderr, name + ": " + mistake + "\n" + usage);
    result.ExitStatus = UsageExitStatus;
  } else if (parser.isSet(help)) {
    result.ExitStatus = PrintedStatus(name, usage);
  } else if (parser.isSet(showVersion)) {
    result.ExitStatus = PrintedStatus(name, name + " " + QString::fromUtf8(program.Version) + "\n");
  }
  result.UserData = parser.isSet(userData);
  return result;
}

}  // namespace ui
