#pragma once
// The notice of a window: a text that changed away from the focus, told to a screen reader as
// a desktop notification is (Orca reads a notification the moment it shows; it passes over a
// changed label). It is a plain object of the window, out of the window's tree of children,
// and a reader knows it as a notification of the application, not of the window: Orca would
// say a dialog's name and title before each notice of a dialog's own.
#include <QObject>
#include <QString>

class QWidget;

namespace ui {

class ReaderNotice : public QObject {
  Q_OBJECT

 public:
  // The notice of window, made on first use; the window owns it.
  static ReaderNotice* Of(QWidget* window);

  // What a reader is told.
  const QString& Text() const { return text_; }

  // Tells a reader text at once (an assistive technology's "shown" notification).
  void Tell(const QString& text);

 private:
  explicit ReaderNotice(QWidget* window);

  QString text_;
};

}  // namespace ui
