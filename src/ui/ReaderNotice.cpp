/*
 * Keeps one notice per window, found again among the window's direct children.
 */
#include "ui/ReaderNotice.h"

#include <QAccessible>
#include <QWidget>

#include "ui/Accessibility.h"

namespace ui {

ReaderNotice::ReaderNotice(QWidget* window) : QObject(window) {}

ReaderNotice* ReaderNotice::Of(QWidget* window) {
  auto* notice = window->findChild<ReaderNotice*>(QString(), Qt::FindDirectChildrenOnly);
  return notice != nullptr ? notice : new ReaderNotice(window);
}

void ReaderNotice::Tell(const QString& text) {
  // Stored before the event is sent, so that whoever handles it finds the new text.
  text_ = text;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  TellAssistiveTechnology(&shown);
}

}  // namespace ui
