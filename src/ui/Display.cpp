#include "ui/Display.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/SystemCallsProgram.h"

namespace ui {

namespace {

// A message the toolkit gave while it opened its platform, held until it is known whether the
// platform opened: if it did not, the one line says why, and these messages are not shown.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

const char* watchedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;
std::optional<std::vector<HeldMessage>> held;  // while watching

QByteArray FirstLine(const QString& text) {
  return text.section(QLatin1Char('\n'), 0, 0).trimmed().toLocal8Bit();
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (watchedProgram == nullptr || !held) {
    if (previousHandler != nullptr) previousHandler(type, context, message);
    return;
  }
  if (type != QtFatalMsg) {
    held->push_back({type, QByteArray(context.category), message});
    return;
  }
  // Why: the first warning before the toolkit gave up (its reports that a plugin could not be
  // loaded aside), as "could not connect to display :5"; else the fatal message itself.
  QByteArray why = FirstLine(message);
  for (const HeldMessage& m : *held)
    if (m.type != QtDebugMsg && m.type != QtInfoMsg &&
        !m.text.startsWith(QLatin1String("Could not load the Qt"))) {
      why = FirstLine(m.text);
      break;
    }
  std::fprintf(stderr, "%s: no display: %s\n", watchedProgram, why.constData());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void WatchTheDisplay(const char* program) {
  held.emplace();
  watchedProgram = program;
  previousHandler = qInstallMessageHandler(OnMessage);
}

void EndWatchingTheDisplay() {
  if (watchedProgram == nullptr) return;
  watchedProgram = nullptr;
  qInstallMessageHandler(previousHandler);
  // The platform opened: what the toolkit said meanwhile is shown as it would have been.
  for (const HeldMessage& m : *held) {
    const QMessageLogContext context(nullptr, 0, nullptr,
                                     m.category.isEmpty() ? nullptr : m.category.constData());
    if (previousHandler != nullptr) previousHandler(m.type, context, m.text);
  }
  held.reset();
  previousHandler = nullptr;
}

std::string WhyNoDisplay() {
  if (core::sys::DisplayNamed()) return {};
  return "neither DISPLAY nor WAYLAND_DISPLAY is set; start it in a desktop session (over ssh, "
         "with X forwarding: ssh -X)";
}

}  // namespace ui
