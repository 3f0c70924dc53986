#include "ui/SpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "core/Convert.h"
#include "core/FormatSettings.h"
#include "ui/Accessibility.h"
#include "ui/QtText.h"

namespace ui {

namespace {

int beeps = 0;

void Refuse(QKeyEvent* e) {
  ++beeps;
  QApplication::beep();
  e->accept();
}

// A sign, then one or more digits, nothing else: a whole number, whatever its size.
bool IsWholeNumber(const QString& text, bool& negative, bool& huge, long long& value) {
  qsizetype i = 0;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  huge = false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (!huge) {
      value = value * 10 + (text[i].unicode() - '0');
      huge = value > (1LL << 40);
    }
  }
  if (negative) value = -value;
  return true;
}

// The application's style, but with no modifier that multiplies a step: Qt's spin box reads
// the modifier from the style (SH_SpinBox_StepModifier, Ctrl by default) for the keys, the
// arrows under the mouse and the wheel alike.
class SingleStepStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_SpinBox_StepModifier) return Qt::NoModifier;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

QStyle* SpinEditStyle() {
  // One for all spin edits, for the life of the process (a widget does not own its style).
  static QStyle* const style =
      new SingleStepStyle(QStyleFactory::create(QApplication::style()->name()));
  return style;
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  InstallAccessibility();
  setStyle(SpinEditStyle());
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
  setFocusPolicy(Qt::StrongFocus);  // not WheelFocus: a wheel passing over takes no focus
  lineEdit()->setText("0");
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (!AssistiveTechnologyListens()) return;
    QAccessibleValueChangeEvent changed(this, Value());
    TellAssistiveTechnology(&changed);
  });
}

void TSpinEdit::SetMinValue(int value) {
  minValue_ = value;
  update();
}

void TSpinEdit::SetMaxValue(int value) {
  maxValue_ = value;
  update();
}

int TSpinEdit::Clamp(long long value) const {
  if (maxValue_ < minValue_) return minValue_;
  return static_cast<int>(std::clamp<long long>(value, minValue_, maxValue_));
}

std::string TSpinEdit::Text() const { return FromQt(lineEdit()->text()); }

int TSpinEdit::Value() const {
  int value = 0;
  return core::TryStrToInt(Text(), value) ? value : minValue_;
}

void TSpinEdit::SetValue(int value) {
  lineEdit()->setText(ToQt(core::IntToStr(Clamp(value))));
  update();
}

void TSpinEdit::stepBy(int steps) {
  if (isReadOnly()) return;
  SetValue(Clamp(static_cast<long long>(Value()) + static_cast<long long>(steps) * increment_));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  const int value = Value();
  // Outside the bounds both arrows lead back in; at a bound the one that leads out is off.
  if (value < minValue_ || value > maxValue_) return StepUpEnabled | StepDownEnabled;
  StepEnabled enabled = StepNone;
  if (value < maxValue_) enabled |= StepUpEnabled;
  if (value > minValue_) enabled |= StepDownEnabled;
  return enabled;
}

bool TSpinEdit::IsAllowedChar(QChar ch) const {
  if (ch >= '0' && ch <= '9') return true;
  if (ch == '+' || ch == '-') return true;
  const QString separator = ToQt(std::string(1, core::FormatSettings().DecimalSeparator));
  return separator.size() == 1 && ch == separator[0];
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  for (QChar ch : input)
    if (!IsAllowedChar(ch)) return QValidator::Invalid;
  return QValidator::Acceptable;
}

bool TSpinEdit::event(QEvent* e) {
  if (e->type() == QEvent::DynamicPropertyChange) {
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
    const QVariant value = property(name.constData());
    if (value.isValid()) {
      if (name == "minValue") SetMinValue(value.toInt());
      if (name == "maxValue") SetMaxValue(value.toInt());
      if (name == "increment") SetIncrement(value.toInt());
      if (name == "value") SetValue(value.toInt());
    }
  }
  return QAbstractSpinBox::event(e);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Refuse(e);
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // Only the arrows and the Up and Down keys step.
      e->ignore();
      return;
    default:
      break;
  }
  const QString text = e->text();
  const bool typed = !text.isEmpty() && text[0] >= QChar(' ') && text[0] != QChar(0x7F);
  if (typed && !(e->modifiers() & Qt::ControlModifier)) {
    for (QChar ch : text)
      if (!IsAllowedChar(ch)) {
        Refuse(e);
        return;
      }
  }
  QAbstractSpinBox::keyPressEvent(e);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
  bool negative = false, huge = false;
  long long value = 0;
  if (IsWholeNumber(lineEdit()->text(), negative, huge, value)) {
    const long long inBounds = huge ? (negative ? minValue_ : maxValue_) : Clamp(value);
    if (huge || inBounds != value) SetValue(static_cast<int>(inBounds));
  } else {
    SetValue(Value());  // what the text reads as, so that what is shown is what is saved
  }
  QAbstractSpinBox::focusOutEvent(e);
}

void TSpinEdit::wheelEvent(QWheelEvent* e) {
  if (!hasFocus()) {
    e->ignore();
    return;
  }
  QAbstractSpinBox::wheelEvent(e);
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent* e) {
  // The field's own menu (undo, cut, copy, paste, delete, select all), without the "step up"
  // and "step down" that QAbstractSpinBox adds.
  QPointer<QMenu> menu = lineEdit()->createStandardContextMenu();
  if (menu == nullptr) return;
  const QPoint at = e->reason() == QContextMenuEvent::Mouse
                        ? e->globalPos()
                        : mapToGlobal(QPoint(width() / 2, height() / 2));
  menu->exec(at);
  delete menu;
  e->accept();
}

namespace testing {

int SpinEditBeeps() { return beeps; }

}  // namespace testing

}  // namespace ui
