#include "ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "ui/Application.h"

namespace ui {

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

}  // namespace

TCommandLine ReadCommandLine(int argc, const char* const* argv, const TProgramInfo& program) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString name = arguments.isEmpty() ? QString::fromUtf8(program.Name)
                                           : QFileInfo(arguments.front()).fileName();
  const QString folder = QString::fromUtf8(program.DataFolderName);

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
      QString("Keep data.txt and types.txt in the user's data folder, $XDG_DATA_HOME/%1 "
              "(~/.local/share/%1), made when missing, instead of the current folder.")
          .arg(folder));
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
    Print(stdout, usage);
    result.ExitStatus = 0;
  } else if (parser.isSet(showVersion)) {
    Print(stdout, name + " " + QString::fromUtf8(program.Version) + "\n");
    result.ExitStatus = 0;
  }
  result.UserData = parser.isSet(userData);
  return result;
}

}  // namespace ui
