#include "ui/DateTimePicker.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTime>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "ui/Accessibility.h"
#include "ui/QtText.h"

namespace ui {

namespace {

constexpr int kMinYear = 1601;
constexpr int kMaxYear = 9999;
constexpr int kLastField = 5;

// Where each field stands in "yyyy.MM.dd hh:mm:ss", and how many digits it has.
constexpr int kFieldStart[6] = {0, 5, 8, 11, 14, 17};
constexpr int kFieldWidth[6] = {4, 2, 2, 2, 2, 2};

// The down arrow of a drop-down list, for the calendar's button.
QIcon DropArrow(QWidget* control) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOption option;
  option.initFrom(control);
  option.rect = pixmap.rect();
  control->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, control);
  return QIcon(pixmap);
}

// Whether a key is a modifier or a layout switch pressed on its own.
bool IsModifierAlone(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Codeinput:
      return true;
    default:
      return false;
  }
}

// Whether a typed character ends a field: the separators of dates and times and a blank, as
// the main keyboard and the keypad give them in any layout, and the letters that the Russian
// layout puts on the keys where the Latin one has '.', ',' and ';' / ':' (so a clerk who types
// the time's colon with the Russian layout on gets "Ж").
bool IsSeparator(QChar ch) {
  static const QString separators = QStringLiteral(".:/-,; ") + QChar(0x00A0) +
                                    QStringLiteral("\u044E\u042E\u0431\u0411\u0436\u0416");
  return separators.contains(ch);
}

// The year that one or two typed digits stand for: 00..29 as 2000..2029, 30..99 as 1930..1999.
int WindowedYear(int n) { return n < 30 ? 2000 + n : 1900 + n; }

// Whether the regional settings write the time on the 24-hour clock (H in the long time
// pattern, not h).
bool TwentyFourHourClock() {
  return core::FormatSettings().LongTimeFormat.find('h') == std::string::npos;
}

int beeps = 0;

// A key refused: the user hears that it did nothing.
void Refuse() {
  ++beeps;
  QApplication::beep();
}

}  // namespace

core::TDateTime TDateTimePicker::MinDate() { return core::EncodeDate(kMinYear, 1, 1); }

core::TDateTime TDateTimePicker::MaxDate() {
  return core::EncodeDateTime(kMaxYear, 12, 31, 23, 59, 59, 999);
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QLineEdit(parent), value_(core::Date()) {
  InstallAccessibility();
  if (value_ < MinDate()) value_ = MinDate();
  told_ = value_;
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);

  dropButton_ = addAction(DropArrow(this), QLineEdit::TrailingPosition);
  dropButton_->setObjectName("DropButton");
  dropButton_->setText(QStringLiteral("Календарь"));  // its name for a screen reader
  connect(dropButton_, &QAction::triggered, this, [this] {
    if (DroppedDown())
      CloseUp();
    else
      DropDown();
  });

  Redisplay();
}

TDateTimePicker::~TDateTimePicker() = default;

QCalendarWidget* TDateTimePicker::Calendar() {
  // Made when first needed: every command makes an editor of its own, and most are never
  // dropped down.
  if (calendar_ != nullptr) return calendar_;
  calendar_ = new QCalendarWidget(this);
  calendar_->setWindowFlags(Qt::Popup);
  calendar_->setObjectName("Calendar");
  calendar_->setDateRange(QDate(kMinYear, 1, 1), QDate(kMaxYear, 12, 31));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGridVisible(false);
  calendar_->hide();
  auto picked = [this](QDate date) { PickDate(date.year(), date.month(), date.day()); };
  connect(calendar_, &QCalendarWidget::clicked, this, picked);
  connect(calendar_, &QCalendarWidget::activated, this, picked);
  return calendar_;
}

void TDateTimePicker::SetDateTime(core::TDateTime value) {
  if (value < MinDate() || value > MaxDate())
    throw core::Exception("Failed to set calendar date or time");
  typed_.clear();
  value_ = value;
  Redisplay();
}

TDateTimePicker::Fields TDateTimePicker::Decoded() const {
  Fields f{};
  core::DecodeDate(value_, f.year, f.month, f.day);
  core::DecodeTime(value_, f.hour, f.minute, f.second, f.ms);
  return f;
}

void TDateTimePicker::Store(Fields f) {
  f.year = std::clamp(f.year, kMinYear, kMaxYear);
  f.day = std::min(f.day, core::DaysInMonth(f.year, f.month));
  value_ = core::EncodeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
}

void TDateTimePicker::Redisplay() {
  const Fields f = Decoded();
  const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
  QString text = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", f.year, f.month, f.day, hour12,
                                   f.minute, f.second);
  // The year's digits as they are typed, before the year itself changes.
  if (field_ == 0 && !typed_.isEmpty()) text.replace(0, 4, typed_.rightJustified(4, '0'));
  if (text != this->text()) setText(text);
  SelectField();
  // A reader hears this after the text, and again whenever it changes (a move to another
  // field, a new value): Qt tells every change of a widget's description.
  if (const QString told = ReaderDescription(); told != accessibleDescription())
    setAccessibleDescription(told);
  // Every change of value is told, once the text shows it: a reader reads the text out.
  if (value_ != told_) {
    told_ = value_;
    if (AssistiveTechnologyListens()) {
      QAccessibleValueChangeEvent changed(this, static_cast<double>(value_.Ms) / core::MsPerDay);
      TellAssistiveTechnology(&changed);
    }
  }
  TellField();
}

QString TDateTimePicker::FieldName(int field) {
  static const char* const names[kLastField + 1] = {"год", "месяц",  "день",
                                                    "час", "минута", "секунда"};
  return QString::fromUtf8(names[std::clamp(field, 0, kLastField)]);
}

int TDateTimePicker::FieldValue(int field) const {
  const Fields f = Decoded();
  const int values[kLastField + 1] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
  return values[std::clamp(field, 0, kLastField)];
}

int TDateTimePicker::FieldMinimum(int field) {
  const int minimum[kLastField + 1] = {kMinYear, 1, 1, 0, 0, 0};
  return minimum[std::clamp(field, 0, kLastField)];
}

int TDateTimePicker::FieldMaximum(int field) const {
  const Fields f = Decoded();
  const int maximum[kLastField + 1] = {kMaxYear, 12, core::DaysInMonth(f.year, f.month),
                                       23,       59, 59};
  return maximum[std::clamp(field, 0, kLastField)];
}

void TDateTimePicker::TellField() {
  if (!hasFocus() || !AssistiveTechnologyListens()) return;
  if (toldField_ != field_) {
    // Another field: it takes the focus, and a reader says its name and value.
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(field_);
    TellAssistiveTechnology(&focus);
  } else if (toldFieldValue_ != value_) {
    QAccessibleValueChangeEvent changed(this, FieldValue(field_));
    changed.setChild(field_);
    TellAssistiveTechnology(&changed);
  }
  toldField_ = field_;
  toldFieldValue_ = value_;
}

QString TDateTimePicker::ReaderDescription() const {
  const Fields f = Decoded();
  QString field;
  switch (field_) {
    case 0:
      field = QString::number(f.year);
      break;
    case 1:
      field = QString::number(f.month);
      break;
    case 2:
      field = QString::number(f.day);
      break;
    case 3:
      // The hour of the day, on the clock of the regional settings: 14, or 2 PM.
      if (TwentyFourHourClock()) {
        field = QString::number(f.hour);
      } else {
        const core::TFormatSettings& s = core::FormatSettings();
        field = QString::number(f.hour % 12 == 0 ? 12 : f.hour % 12) + ' ' +
                ToQt(f.hour < 12 ? s.TimeAMString : s.TimePMString);
      }
      break;
    case 4:
      field = QString::number(f.minute);
      break;
    default:
      field = QString::number(f.second);
      break;
  }
  return FieldName(field_) + ' ' + field.trimmed() + QStringLiteral(", ") +
         ToQt(core::DateAndTimeToStr(value_));
}

void TDateTimePicker::SelectField() {
  if (hasFocus()) setSelection(kFieldStart[field_], kFieldWidth[field_]);
}

void TDateTimePicker::GoToField(int field) {
  FinishTyping();
  field_ = std::clamp(field, 0, kLastField);
  Redisplay();
}

void TDateTimePicker::Step(int delta) {
  FinishTyping();
  Fields f = Decoded();
  auto round = [](int v, int lo, int hi) {
    return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1);
  };
  switch (field_) {
    case 0:
      f.year += delta;
      break;
    case 1:
      f.month = round(f.month + delta, 1, 12);
      break;
    case 2:
      f.day = round(f.day + delta, 1, core::DaysInMonth(f.year, f.month));
      break;
    case 3:
      f.hour = round(f.hour + delta, 0, 23);
      break;
    case 4:
      f.minute = round(f.minute + delta, 0, 59);
      break;
    default:
      f.second = round(f.second + delta, 0, 59);
      break;
  }
  Store(f);
  Redisplay();
}

void TDateTimePicker::TypeDigit(int digit) {
  Fields f = Decoded();
  if (typed_.isEmpty()) beforeTyping_ = value_;
  const QString typed = typed_ + QChar('0' + digit);
  if (field_ == 0) {
    typed_ = typed;
    if (typed_.size() == 4) {
      GoToField(1);  // finishes the year
      advanced_ = true;
      return;
    }
    Redisplay();
    return;
  }
  const bool dayClock = field_ == 3 && TwentyFourHourClock();
  const int largest = field_ == 1   ? 12
                      : field_ == 2 ? core::DaysInMonth(f.year, f.month)
                      : field_ == 3 ? (dayClock ? 23 : 12)
                                    : 59;
  const int n = typed.toInt();
  // A number the field cannot hold (the 30th of February, minute 60, month 00) is refused as
  // it is typed: the field keeps what it shows, and the digits before it stand.
  if (n > largest || (typed.size() == 2 && n == 0 && (field_ == 1 || field_ == 2))) {
    Refuse();
    return;
  }
  typed_ = typed;
  switch (field_) {
    case 1:
      if (n >= 1) f.month = n;
      break;
    case 2:
      if (n >= 1) f.day = n;
      break;
    case 3:
      // On the 24-hour clock a typed hour is the hour of the day; on the 12-hour clock, which
      // the field shows without AM or PM, it stays in the half of the day the value is in.
      f.hour = dayClock ? n : n % 12 + (f.hour >= 12 ? 12 : 0);
      break;
    case 4:
      f.minute = n;
      break;
    default:
      f.second = n;
      break;
  }
  Store(f);
  if (typed_.size() == 2) {
    typed_.clear();
    if (field_ < kLastField) {
      ++field_;
      advanced_ = true;
    }
  }
  Redisplay();
}

void TDateTimePicker::TakeBackTyping() {
  if (typed_.isEmpty()) {
    Refuse();  // nothing typed in this field to take back
    return;
  }
  typed_.clear();
  value_ = beforeTyping_;
  Redisplay();
}

void TDateTimePicker::FinishTyping() {
  if (typed_.isEmpty()) return;
  const QString digits = typed_;
  typed_.clear();
  if (field_ != 0) return;  // the other fields took their digits as they came
  int year = digits.toInt();
  if (digits.size() <= 2) year = WindowedYear(year);
  Fields f = Decoded();
  f.year = year;
  Store(f);
}

void TDateTimePicker::PickDate(int year, int month, int day) {
  CloseUp();
  Fields f = Decoded();
  f.year = year;
  f.month = month;
  f.day = day;
  Store(f);
  Redisplay();
  setFocus(Qt::PopupFocusReason);
}

bool TDateTimePicker::DroppedDown() const { return calendar_ != nullptr && calendar_->isVisible(); }

void TDateTimePicker::DropDown() {
  if (DroppedDown()) return;
  FinishTyping();
  Redisplay();
  const Fields f = Decoded();
  Calendar();
  calendar_->setSelectedDate(QDate(f.year, f.month, f.day));
  calendar_->adjustSize();
  // Below the field, its right edge under the field's; above it when the screen ends first.
  QPoint at = mapToGlobal(QPoint(width() - calendar_->width(), height()));
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    if (at.y() + calendar_->height() > area.bottom())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - calendar_->height());
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - calendar_->width())));
  }
  calendar_->move(at);
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void TDateTimePicker::CloseUp() {
  if (DroppedDown()) calendar_->hide();
}

bool TDateTimePicker::event(QEvent* e) {
  if (e->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "dateTime") {
    const QStringList parts = property("dateTime").toString().split(' ');
    const QDate date = QDate::fromString(parts.value(0), "yyyy-MM-dd");
    const QTime time = QTime::fromString(parts.value(1), "hh:mm:ss.zzz");
    if (parts.size() == 2 && date.isValid() && time.isValid())
      SetDateTime(core::EncodeDateTime(date.year(), date.month(), date.day(), time.hour(),
                                       time.minute(), time.second(), time.msec()));
    else
      qWarning("TDateTimePicker: dateTime must read yyyy-MM-dd hh:mm:ss.zzz");
  }
  return QLineEdit::event(e);
}

void TDateTimePicker::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const int key = e->key();
  // A modifier pressed alone (the Shift that ':' needs, a layout switch) is no key of its own:
  // it keeps what the key before left.
  if (IsModifierAlone(key)) {
    e->accept();
    return;
  }
  // A separator typed right after the digits moved on to the next field is already done.
  const bool advanced = std::exchange(advanced_, false);
  if (key == Qt::Key_F4 ||
      ((key == Qt::Key_Down || key == Qt::Key_Up) && mods == Qt::AltModifier)) {
    DropDown();
    return;
  }
  if (mods == Qt::NoModifier) {
    switch (key) {
      case Qt::Key_Up:
        Step(1);
        return;
      case Qt::Key_Down:
        Step(-1);
        return;
      case Qt::Key_Left:
        GoToField(field_ - 1);
        return;
      case Qt::Key_Right:
        GoToField(field_ + 1);
        return;
      case Qt::Key_Home:
        GoToField(0);
        return;
      case Qt::Key_End:
        GoToField(kLastField);
        return;
      case Qt::Key_Backspace:
      case Qt::Key_Delete:
        TakeBackTyping();
        return;
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        Refuse();  // a field has no page to step by
        return;
      case Qt::Key_Escape:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        FinishTyping();
        Redisplay();
        e->ignore();  // the window's: Esc presses its cancel button
        return;
      default:
        break;
    }
  }
  if (e->matches(QKeySequence::Copy)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const QString text = e->text();
  if (text.size() == 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    const QChar ch = text[0];
    if (ch >= '0' && ch <= '9') {
      TypeDigit(ch.unicode() - '0');
      return;
    }
    if (IsSeparator(ch)) {
      if (!advanced) GoToField(field_ + 1);
      return;
    }
    // Any other character is refused, as the spin edits refuse one.
    if (ch.isPrint()) {
      Refuse();
      e->accept();
      return;
    }
  }
  // Nothing else edits the text.
  e->accept();
}

void TDateTimePicker::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const int pos = cursorPositionAt(e->position().toPoint());
  int field = 0;
  for (int k = 0; k <= kLastField; ++k)
    if (pos >= kFieldStart[k]) field = k;
  GoToField(field);
}

void TDateTimePicker::mouseMoveEvent(QMouseEvent* /*e*/) {}
void TDateTimePicker::mouseReleaseEvent(QMouseEvent* /*e*/) {}
void TDateTimePicker::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TDateTimePicker::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  SelectField();
  // A reader coming in hears the picker, its description naming the current field; the
  // fields are told from the first move or change on.
  toldField_ = field_;
  toldFieldValue_ = value_;
}

void TDateTimePicker::focusOutEvent(QFocusEvent* e) {
  if (e->reason() != Qt::PopupFocusReason || !DroppedDown()) {
    FinishTyping();
    Redisplay();
  }
  QLineEdit::focusOutEvent(e);
}

namespace testing {

int PickerBeeps() { return beeps; }

}  // namespace testing

}  // namespace ui
