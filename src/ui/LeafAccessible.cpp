/*
 * Both answers start from Owner(), asked anew on each call, so they turn null once the widget is
 * gone.
 */
#include "ui/LeafAccessible.h"

#include <QWidget>
#include <QWindow>

namespace ui {

QWindow* LeafAccessible::window() const {
  const QWidget* owner = Owner();
  return owner != nullptr ? owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface* LeafAccessible::parent() const {
  QWidget* owner = Owner();
  return owner != nullptr ? QAccessible::queryAccessibleInterface(owner) : nullptr;
}

}  // namespace ui
