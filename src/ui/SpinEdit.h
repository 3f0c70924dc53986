#pragma once
// Spin edit: an integer field with up and down arrows.
//
// Layout settings (dynamic properties of the .ui file): minValue, maxValue, increment, value.
//
// - The arrows, the Up and Down keys and the mouse wheel step the value by Increment within
//   MinValue..MaxValue, whatever modifier is held (Qt would step ten times as far with Ctrl).
//   The wheel steps only while the field has the focus; over another control it changes
//   nothing, so scrolling a window changes no value in passing.
// - The context menu holds the standard editing entries and no stepping ones.
// - Typing takes only digits, '+', '-' and the regional decimal separator, besides the editing
//   keys (Backspace, Delete, the cursor keys, Ctrl shortcuts). Any other character, and Enter,
//   is refused with a beep; pasted text holding another character is refused.
// - Value() is the whole number shown, or MinValue when the text is not one ("", "-", "1,5").
// - Leaving the field brings a whole number outside the bounds to the nearer bound, and shows
//   MinValue in place of a text that is not a whole number: what is shown is what is read.
#include <QAbstractSpinBox>
#include <string>

#include "ui/Classes.h"

namespace ui {

class TSpinEdit : public QAbstractSpinBox, public TObject {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return minValue_; }
  void SetMinValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }

  int Value() const;
  // Shows value brought into MinValue..MaxValue.
  void SetValue(int value);

  // The field's text, bytes in the code page.
  std::string Text() const;

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 protected:
  StepEnabled stepEnabled() const override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool IsAllowedChar(QChar ch) const;
  int Clamp(long long value) const;

  int minValue_ = 0;
  int maxValue_ = 100;
  int increment_ = 1;
};

namespace testing {

// How many keys the spin edits have refused with a beep since the process started.
int SpinEditBeeps();

}  // namespace testing

}  // namespace ui
