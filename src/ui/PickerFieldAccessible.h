#pragma once
// One field of the date and time picker (year, month, day, hour, minute, second) as a screen
// reader sees it: a child of the picker's spin button, a spin button of its own named by the
// field ("час") whose value is the field's number as a clerk says it, the hour that of the day
// (15 where the field shows 03). The current field is the focused child while the picker has
// the focus, so that a move between the fields is heard as the field's name and value.
#include <QAccessible>
#include <QPointer>

#include "ui/LeafAccessible.h"

namespace ui {

class TDateTimePicker;

class PickerFieldAccessible : public LeafAccessible, public QAccessibleValueInterface {
 public:
  PickerFieldAccessible(TDateTimePicker* picker, int field);

  // QAccessibleInterface
  bool isValid() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::SpinBox; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleValueInterface: read only, as the field is changed by its keys.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override { return 1; }

  int Field() const { return field_; }

 private:
  QWidget* Owner() const override;

  QPointer<TDateTimePicker> picker_;
  int field_;
};

}  // namespace ui
