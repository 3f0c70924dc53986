/*
 * Answers a screen reader's questions about one field from the live picker, with nothing cached.
 * The picker may be destroyed first: picker_ then turns null, and the answers fall back to
 * invalid, empty or 0.
 */
#include "ui/PickerFieldAccessible.h"

#include <QWidget>

#include "ui/DateTimePicker.h"

namespace ui {

PickerFieldAccessible::PickerFieldAccessible(TDateTimePicker* picker, int field)
    : picker_(picker), field_(field) {}

bool PickerFieldAccessible::isValid() const { return !picker_.isNull(); }

QWidget* PickerFieldAccessible::Owner() const { return picker_.data(); }

QString PickerFieldAccessible::text(QAccessible::Text t) const {
  if (!picker_) return {};
  if (t == QAccessible::Name) return TDateTimePicker::FieldName(field_);
  if (t == QAccessible::Value) return QString::number(picker_->FieldValue(field_));
  return {};
}

QRect PickerFieldAccessible::rect() const {
  if (!picker_) return {};
  // The whole picker's rectangle in screen coordinates, the same for each field.
  return {picker_->mapToGlobal(QPoint(0, 0)), picker_->size()};
}

QAccessible::State PickerFieldAccessible::state() const {
  QAccessible::State s;
  if (!picker_) {
    s.invalid = true;
    return s;
  }
  if (!picker_->isVisible()) s.invisible = true;
  s.focusable = true;
  // Without the second test every field of a focused picker would claim the focus.
  s.focused = picker_->hasFocus() && picker_->CurrentField() == field_;
  return s;
}

void* PickerFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast selects the second base's address; a bare this would point at the wrong base once it
  // became void*.
  if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return nullptr;
}

QVariant PickerFieldAccessible::currentValue() const {
  return picker_ ? picker_->FieldValue(field_) : 0;
}

QVariant PickerFieldAccessible::minimumValue() const {
  return TDateTimePicker::FieldMinimum(field_);
}

QVariant PickerFieldAccessible::maximumValue() const {
  return picker_ ? picker_->FieldMaximum(field_) : 0;
}

}  // namespace ui
