#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/CalendarAccessible.h"
#include "ui/Classes.h"
#include "ui/Controls.h"
#include "ui/DateTimePicker.h"
#include "ui/Forms.h"
#include "ui/GridAccessible.h"
#include "ui/Grids.h"
#include "ui/PickerFieldAccessible.h"
#include "ui/QtText.h"
#include "ui/ReaderNotice.h"
#include "ui/SpinEdit.h"

namespace ui {

namespace {

// The interfaces of the layer's own controls refuse an assistive technology's action (a press,
// the focus) while a modal window blocks their window.
template <class Base>
class Refusing : public Base {
 public:
  using Base::Base;
  void doAction(const QString& name) override {
    if (!BlockedByModal(this->widget())) Base::doAction(name);
  }
};

class FormAccessible : public Refusing<QAccessibleWidget> {
 public:
  explicit FormAccessible(TForm* form) : Refusing(form, QAccessible::Window) {}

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

// A one-line edit box: its text, which reads as one piece, and edits of it that keep to its
// rules (the characters its validator takes, its maximum length).
class EditAccessible : public Refusing<QAccessibleWidget>,
                       public FieldText,
                       public QAccessibleEditableTextInterface {
 public:
  explicit EditAccessible(QLineEdit* edit) : Refusing(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !Field()->isReadOnly();
    s.readOnly = Field()->isReadOnly();
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Field()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) Edit(0, characterCount(), text);
  }
  using FieldText::text;

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { Edit(start, end, {}); }
  void insertText(int offset, const QString& text) override { Edit(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { Edit(start, end, text); }

 protected:
  QLineEdit* Field() const override { return static_cast<QLineEdit*>(widget()); }

 private:
  void Edit(int start, int end, const QString& text) {
    if (BlockedByModal(widget()) || Field()->isReadOnly()) return;
    QString changed = Field()->text();
    start = std::clamp(start, 0, static_cast<int>(changed.size()));
    end = std::clamp(end, start, static_cast<int>(changed.size()));
    changed.replace(start, end - start, text);
    int at = start + static_cast<int>(text.size());
    if (changed.size() > Field()->maxLength()) return;
    if (const QValidator* v = Field()->validator())
      if (v->validate(changed, at) == QValidator::Invalid) return;
    Field()->setText(changed);
    Field()->setCursorPosition(at);
  }
};

// A drop-down list without typing: a combo box whose text is its chosen item, named by its
// label (its name is the form's, else the chosen item, as Qt names it), the open list its one
// child.
class ComboAccessible : public Refusing<QAccessibleWidget>, public QAccessibleTextInterface {
 public:
  explicit ComboAccessible(TComboBox* box) : Refusing(box, QAccessible::ComboBox) {}

  TComboBox* Box() const { return static_cast<TComboBox*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == Box()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Chosen();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Chosen();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (BlockedByModal(widget()) || !widget()->isEnabled()) return;
    if (name == showMenuAction() || name == pressAction()) {
      if (Box()->view()->isVisible())
        Box()->hidePopup();
      else
        Box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  // QAccessibleTextInterface: the chosen item, read only.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    return Chosen().mid(start, std::max(end - start, 0));
  }
  QString textBeforeOffset(int, QAccessible::TextBoundaryType, int* start,
                           int* end) const override {
    *start = *end = -1;
    return {};
  }
  QString textAfterOffset(int, QAccessible::TextBoundaryType, int* start, int* end) const override {
    *start = *end = -1;
    return {};
  }
  QString textAtOffset(int, QAccessible::TextBoundaryType, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return Chosen();
  }
  int characterCount() const override { return static_cast<int>(Chosen().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QString Chosen() const { return Box()->currentIndex() < 0 ? QString() : Box()->currentText(); }
};

// A control that edits a value in a field of its own, read as a spin button: its value, its
// value text, and the text of its field.
class ValueFieldAccessible : public Refusing<QAccessibleWidget>,
                             public QAccessibleValueInterface,
                             public FieldText {
 public:
  explicit ValueFieldAccessible(QWidget* widget) : Refusing(widget, QAccessible::SpinBox) {}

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
  void setCurrentValue(const QVariant& value) override {
    if (!BlockedByModal(widget())) Spin()->SetValue(value.toInt());
  }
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
// shows, whole, then its description (the current field and the whole value, TDateTimePicker).
// Its fields are its children.
class DateTimePickerAccessible : public ValueFieldAccessible {
 public:
  explicit DateTimePickerAccessible(TDateTimePicker* picker) : ValueFieldAccessible(picker) {}
  ~DateTimePickerAccessible() override {
    // Qt's cache may have deleted them already, on its way out at the end of the program.
    for (QAccessible::Id id : fields_)
      if (id != 0 && QAccessible::accessibleInterface(id) != nullptr)
        QAccessible::deleteAccessibleInterface(id);
  }

  TDateTimePicker* Picker() const { return static_cast<TDateTimePicker*>(widget()); }

  // Its fields are its first children (PickerFieldAccessible.h), made when first asked for;
  // the calendar's button follows them.
  int childCount() const override { return kFields + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index >= kFields) return QAccessibleWidget::child(index - kFields);
    if (index < 0) return nullptr;
    if (QAccessibleInterface* field = QAccessible::accessibleInterface(fields_[index]))
      return field;
    auto* field = new PickerFieldAccessible(Picker(), index);
    fields_[index] = QAccessible::registerAccessibleInterface(field);
    return field;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (const auto* field = dynamic_cast<const PickerFieldAccessible*>(child))
      return child->parent() == this ? field->Field() : -1;
    const int index = QAccessibleWidget::indexOfChild(child);
    return index < 0 ? -1 : kFields + index;
  }
  QAccessibleInterface* focusChild() const override {
    return Picker()->hasFocus() ? child(Picker()->CurrentField()) : nullptr;
  }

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
    if (t >= TDateTimePicker::MinDate() && t <= TDateTimePicker::MaxDate() &&
        !BlockedByModal(widget()))
      Picker()->SetDateTime(t);
  }
  // QAccessibleTextInterface: the current field is told as the focused child, by its name and
  // value; told as a selection of the text too, a reader would read out every move ("06 не
  // выделен, 19 выделен"). So the selection is empty, at the caret.
  void selection(int index, int* start, int* end) const override {
    *start = *end = index == 0 ? Picker()->cursorPosition() : 0;
  }
  int selectionCount() const override { return 1; }

  QVariant maximumValue() const override { return Days(TDateTimePicker::MaxDate()); }
  QVariant minimumValue() const override { return Days(TDateTimePicker::MinDate()); }
  QVariant minimumStepSize() const override { return 1.0 / 86400; }  // a second

  static double Days(core::TDateTime t) {
    return static_cast<double>(t.Ms) / static_cast<double>(core::MsPerDay);
  }

 private:
  static constexpr int kFields = 6;
  mutable std::array<QAccessible::Id, kFields> fields_{};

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
  if (className == QLatin1String("QCalendarView") || className == QLatin1String("QTableView"))
    if (QAccessibleInterface* calendar = CalendarTableAccessible(object)) return calendar;
  if (className == QLatin1String("ui::TStringGrid"))
    return new GridAccessible(static_cast<TStringGrid*>(object));
  if (className == QLatin1String("ui::TForm"))
    return new FormAccessible(static_cast<TForm*>(object));
  if (className == QLatin1String("ui::TComboBox"))
    return new ComboAccessible(static_cast<TComboBox*>(object));
  if (className == QLatin1String("ui::TEdit"))
    return new EditAccessible(static_cast<TEdit*>(object));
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

// The edit box whose focus a reader was told last.
QPointer<QObject>& EditToldFocused() {
  static QPointer<QObject> edit;
  return edit;
}

// Passes Qt's events on to the desktop's bridge, the calendar's renumbered, but for one: an
// edit box selects its text as it takes the focus, before Qt tells its focus, and a reader
// would read the selection first and the box with its selection again right after. The
// selection goes with the focus.
void PassOn(QAccessibleEvent* event) {
  const bool edit = dynamic_cast<TEdit*>(event->object()) != nullptr;
  if (edit && event->type() == QAccessible::Focus) EditToldFocused() = event->object();
  if (edit &&
      (event->type() == QAccessible::TextSelectionChanged ||
       event->type() == QAccessible::TextCaretMoved) &&
      event->object() == QApplication::focusWidget() && EditToldFocused() != event->object())
    return;
  // The calendar's table numbers its days as a reader reads them (CalendarAccessible.h).
  if (const int child = CalendarChild(event->object(), event->child()); child != event->child()) {
    if (child < 0) return;
    event->setChild(child);
  }
  if (event->type() == QAccessible::Focus && event->child() < 0)
    if (const int day = CalendarCurrentChild(event->object()); day >= 0) event->setChild(day);
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&PassOn);
}

std::function<void(QAccessibleEvent*)>& TestListener() {
  static std::function<void(QAccessibleEvent*)> listener;
  return listener;
}

}  // namespace

bool BlockedByModal(const QWidget* widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || widget == nullptr) return false;
  for (const QWidget* w = widget->window(); w != nullptr; w = w->parentWidget())
    if (w == modal) return false;
  return true;
}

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

void TellReaders(QWidget* control, std::string_view text) { TellReaders(control, ToQt(text)); }

namespace testing {

void ListenToAccessibility(std::function<void(QAccessibleEvent* event)> listener) {
  TestListener() = std::move(listener);
}

}  // namespace testing

void InstallAccessibility() {
  static const bool installed =
      (QAccessible::installFactory(&Factory), QAccessible::installUpdateHandler(&PassOn), true);
  (void)installed;
}

}  // namespace ui
