#pragma once
// The accessible interface of a part of a widget that has no object of its own (a field of the
// date picker, a cell of a table), made when a reader asks for it: it has no children, its
// texts are not set from outside, and its window and its parent are the widget's.
#include <QAccessible>
#include <QAccessibleInterface>

class QWidget;

namespace ui {

class LeafAccessible : public QAccessibleInterface {
 public:
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  // The widget the part belongs to; null once it is gone.
  virtual QWidget* Owner() const = 0;
};

}  // namespace ui
