#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <utility>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/GridAccessible.h"
#include "ui/Grids.h"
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

class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SpinEditAccessible(TSpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

  TSpinEdit* Spin() const { return static_cast<TSpinEdit*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return ToQt(Spin()->Text());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return Spin()->Value(); }
  void setCurrentValue(const QVariant& value) override { Spin()->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return Spin()->MaxValue(); }
  QVariant minimumValue() const override { return Spin()->MinValue(); }
  QVariant minimumStepSize() const override { return Spin()->Increment(); }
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
