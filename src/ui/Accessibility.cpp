#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <utility>

#include "ui/Forms.h"
#include "ui/GridAccessible.h"
#include "ui/Grids.h"
#include "ui/QtText.h"
#include "ui/SpinEdit.h"

namespace ui {

namespace {

class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

  // A form's border is set once its layout is read, after Qt may have asked for this
  // interface: the role follows the window's type as it is now.
  QAccessible::Role role() const override {
    return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (static_cast<const TForm*>(widget())->Modal()) s.modal = true;
    return s;
  }
};

// A spin edit: its value, and the text of its field (Qt hides the field itself from the tree,
// as it does for its own spin boxes, so the spin edit reads it out).
class SpinEditAccessible : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface {
 public:
  explicit SpinEditAccessible(TSpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

  TSpinEdit* Spin() const { return static_cast<TSpinEdit*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return ToQt(Spin()->Text());
    return QAccessibleWidget::text(t);
  }

  // QAccessibleValueInterface
  QVariant currentValue() const override { return Spin()->Value(); }
  void setCurrentValue(const QVariant& value) override { Spin()->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return Spin()->MaxValue(); }
  QVariant minimumValue() const override { return Spin()->MinValue(); }
  QVariant minimumStepSize() const override { return Spin()->Increment(); }

  // QAccessibleTextInterface: the field's text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && Field()->hasSelectedText()) {
      *start = Field()->selectionStart();
      *end = *start + static_cast<int>(Field()->selectedText().size());
    }
  }
  int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Field()->deselect(); }
  void setSelection(int, int start, int end) override { Field()->setSelection(start, end - start); }
  int cursorPosition() const override { return Field()->cursorPosition(); }
  void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    return Field()->text().mid(start, std::max(end - start, 0));
  }
  // A number holds no blank: a word, a sentence or a line is the whole text, and there is
  // nothing before or after it but single characters.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Character(type == QAccessible::CharBoundary ? offset - 1 : -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Character(type == QAccessible::CharBoundary ? offset + 1 : -1, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    if (type == QAccessible::CharBoundary) return Character(offset, start, end);
    *start = 0;
    *end = characterCount();
    return Field()->text();
  }
  int characterCount() const override { return static_cast<int>(Field()->text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QLineEdit* Field() const { return Spin()->findChild<QLineEdit*>(); }
  // The character at offset, or nothing (start and end -1) outside the text.
  QString Character(int offset, int* start, int* end) const {
    const QString all = Field()->text();
    if (offset < 0 || offset >= all.size()) {
      *start = *end = -1;
      return {};
    }
    *start = offset;
    *end = offset + 1;
    return all.mid(offset, 1);
  }
};

// Qt asks for each class of an object's hierarchy in turn, the most derived first: a window
// class (TForm1) comes here as ui::TForm.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("ui::TStringGrid"))
    return new GridAccessible(static_cast<TStringGrid*>(object));
  if (className == QLatin1String("ui::TForm"))
    return new FormAccessible(static_cast<TForm*>(object));
  if (className == QLatin1String("ui::TSpinEdit"))
    return new SpinEditAccessible(static_cast<TSpinEdit*>(object));
  return nullptr;
}

std::function<void(QAccessibleEvent*)>& TestListener() {
  static std::function<void(QAccessibleEvent*)> listener;
  return listener;
}

}  // namespace

bool AssistiveTechnologyListens() { return TestListener() || QAccessible::isActive(); }

void TellAssistiveTechnology(QAccessibleEvent* event) {
  if (TestListener()) TestListener()(event);
  QAccessible::updateAccessibility(event);
}

namespace testing {

void ListenToAccessibility(std::function<void(QAccessibleEvent* event)> listener) {
  TestListener() = std::move(listener);
}

}  // namespace testing

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(&Factory), true);
  (void)installed;
}

}  // namespace ui
