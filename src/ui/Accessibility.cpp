#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/Classes.h"
#include "ui/DateTimePicker.h"
#include "ui/Forms.h"
#include "ui/GridAccessible.h"
#include "ui/Grids.h"
#include "ui/QtText.h"
#include "ui/ReaderNotice.h"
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

// The text of a one-line field that reads as a whole: a word, a sentence or a line is the
// whole text, and there is nothing before or after it but single characters. Its attributes
// are one run over the whole text: a run per character would have a reader take the text
// apart, and read "1" of "11".
class FieldText : public QAccessibleTextInterface {
 public:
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
    if (offset < 0 || offset > characterCount()) {
      *start = *end = -1;
      return {};
    }
    *start = 0;
    *end = characterCount();
    return {};
  }

 protected:
  virtual QLineEdit* Field() const = 0;

 private:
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

// A control that edits a value in a field of its own, read as a spin button: its value, its
// value text, and the text of its field.
class ValueFieldAccessible : public QAccessibleWidget,
                             public QAccessibleValueInterface,
                             public FieldText {
 public:
  explicit ValueFieldAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return ValueText();
    return QAccessibleWidget::text(t);
  }
  using FieldText::text;

 protected:
  virtual QString ValueText() const = 0;
};

// A spin edit: its value, and the text of its field (Qt hides the field itself from the tree,
// as it does for its own spin boxes, so the spin edit reads it out).
class SpinEditAccessible : public ValueFieldAccessible {
 public:
  explicit SpinEditAccessible(TSpinEdit* spin) : ValueFieldAccessible(spin) {}

  TSpinEdit* Spin() const { return static_cast<TSpinEdit*>(widget()); }

  // QAccessibleValueInterface
  QVariant currentValue() const override { return Spin()->Value(); }
  void setCurrentValue(const QVariant& value) override { Spin()->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return Spin()->MaxValue(); }
  QVariant minimumValue() const override { return Spin()->MinValue(); }
  QVariant minimumStepSize() const override { return Spin()->Increment(); }

 protected:
  QString ValueText() const override { return ToQt(Spin()->Text()); }
  QLineEdit* Field() const override { return Spin()->findChild<QLineEdit*>(); }
};

// The date and time picker: a date and time editor, which a reader knows as a spin button.
// Its value is the date and time as a number (days since 0001-01-01, the time of day as the
// fraction: every change of value is a change of number); what it reads out is the text it
// shows, whole.
class DateTimePickerAccessible : public ValueFieldAccessible {
 public:
  explicit DateTimePickerAccessible(TDateTimePicker* picker) : ValueFieldAccessible(picker) {}

  TDateTimePicker* Picker() const { return static_cast<TDateTimePicker*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    return s;
  }

  // QAccessibleValueInterface
  QVariant currentValue() const override { return Days(Picker()->DateTime()); }
  void setCurrentValue(const QVariant& value) override {
    const core::TDateTime t{std::llround(value.toDouble() * core::MsPerDay)};
    if (t >= TDateTimePicker::MinDate() && t <= TDateTimePicker::MaxDate())
      Picker()->SetDateTime(t);
  }
  QVariant maximumValue() const override { return Days(TDateTimePicker::MaxDate()); }
  QVariant minimumValue() const override { return Days(TDateTimePicker::MinDate()); }
  QVariant minimumStepSize() const override { return 1.0 / 86400; }  // a second

  static double Days(core::TDateTime t) {
    return static_cast<double>(t.Ms) / static_cast<double>(core::MsPerDay);
  }

 protected:
  QString ValueText() const override { return Picker()->text(); }
  QLineEdit* Field() const override { return Picker(); }
};

// A window's notice: a notification of the application, which has no place among the
// application's children (a reader never comes to it by moving through the tree).
class NoticeAccessible : public QAccessibleObject {
 public:
  explicit NoticeAccessible(ReaderNotice* notice) : QAccessibleObject(notice) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(qApp);
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<const ReaderNotice*>(object())->Text() : QString();
  }
  QRect rect() const override { return {}; }
};

// Qt asks for each class of an object's hierarchy in turn, the most derived first: a window
// class (TForm1) comes here as ui::TForm.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (object == nullptr) return nullptr;
  if (!object->isWidgetType()) {
    if (className == QLatin1String("ui::ReaderNotice"))
      return new NoticeAccessible(static_cast<ReaderNotice*>(object));
    return nullptr;
  }
  if (className == QLatin1String("ui::TStringGrid"))
    return new GridAccessible(static_cast<TStringGrid*>(object));
  if (className == QLatin1String("ui::TForm"))
    return new FormAccessible(static_cast<TForm*>(object));
  if (className == QLatin1String("ui::TSpinEdit"))
    return new SpinEditAccessible(static_cast<TSpinEdit*>(object));
  if (className == QLatin1String("ui::TDateTimePicker"))
    return new DateTimePickerAccessible(static_cast<TDateTimePicker*>(object));
  return nullptr;
}

// A caption without its mnemonic marks ("&&" stands for one ampersand).
QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// Whether two controls stand on one row: their heights overlap by at least half the taller.
bool SameRow(const QRect& a, const QRect& b) {
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  return 2 * overlap >= std::max(a.height(), b.height());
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

void NameControls(TForm* form) {
  struct Placed {
    QWidget* widget;
    QRect rect;  // in the form's coordinates
    QString text;
  };
  auto place = [form](QWidget* w, QString text) {
    return Placed{w, QRect(w->mapTo(form, QPoint(0, 0)), w->size()), std::move(text)};
  };
  std::vector<Placed> labels, captions, inputs;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (dynamic_cast<TObject*>(w) != nullptr) labels.push_back(place(w, label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (dynamic_cast<TObject*>(w) != nullptr) captions.push_back(place(w, button->text()));
    } else if ((dynamic_cast<TObject*>(w) != nullptr && dynamic_cast<TForm*>(w) == nullptr) ||
               dynamic_cast<TStringGrid*>(w) != nullptr) {
      if (w->accessibleName().isEmpty()) inputs.push_back(place(w, {}));
    }
  }
  auto nearestLeft = [](const Placed& input, const std::vector<Placed>& candidates) {
    const Placed* best = nullptr;
    for (const Placed& c : candidates)
      if (!c.text.isEmpty() && c.rect.right() <= input.rect.left() + 4 &&
          SameRow(c.rect, input.rect) && (best == nullptr || c.rect.right() > best->rect.right()))
        best = &c;
    return best;
  };
  for (Placed& input : inputs) {
    const Placed* named = nullptr;
    for (const Placed& l : labels)
      if (static_cast<QLabel*>(l.widget)->buddy() == input.widget && !l.text.isEmpty()) named = &l;
    if (named == nullptr) named = nearestLeft(input, labels);
    if (named == nullptr)
      for (const Placed& l : labels)
        if (!l.text.isEmpty() && l.rect.bottom() < input.rect.top() &&
            input.rect.top() - l.rect.bottom() <= 12 && l.rect.left() < input.rect.right() &&
            input.rect.left() < l.rect.right() &&
            (named == nullptr || l.rect.bottom() > named->rect.bottom()))
          named = &l;
    // On Linux a screen reader takes a drop-down list's label from the label's buddy, since
    // Qt names the list there by its chosen item.
    if (auto* label = named != nullptr ? qobject_cast<QLabel*>(named->widget) : nullptr)
      if (label->buddy() == nullptr) label->setBuddy(input.widget);
    if (named == nullptr) named = nearestLeft(input, captions);
    input.widget->setAccessibleName(named != nullptr ? WithoutMnemonic(named->text)
                                                     : form->windowTitle());
  }
}

void TellReaders(QWidget* control, const QString& text) {
  InstallAccessibility();
  if (!AssistiveTechnologyListens()) return;
  ReaderNotice::Of(control->window())->Tell(text);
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
