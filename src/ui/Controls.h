#pragma once
// The controls the windows use, each a Qt widget made by the layout (a promoted widget of the
// .ui file) with the properties and events the windows expect. Texts are bytes in the code
// page, converted to and from Unicode at the widget (QtText.h).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Classes.h"

namespace ui {

// Push button. Layout settings: modalResult (int) and cancel (bool) as dynamic properties.
// A click, by the user or by Click(), first sets the button's modal result on its form (when
// not mrNone), then runs OnClick in the guard; a modal form closes when that returns. The
// button is never a default button, so Enter pressed elsewhere in its form does not press it;
// Enter and the keypad's Enter on the button itself press it as Space does (down while the
// key is held, pressed when it is let go).
class TButton : public QPushButton, public TObject {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  int ModalResult() const;
  void SetModalResult(int result);
  bool Cancel() const;
  void SetCancel(bool cancel);
  void SetEnabled(bool enabled) { setEnabled(enabled); }

  // Presses the button as a click does, also while its form is hidden; nothing when disabled.
  void Click();

  TNotifyEvent OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Pressed();
};

// Check box. OnClick runs whenever Checked changes, by the user or by SetChecked. A button or
// check box whose window a modal window blocks refuses an assistive technology's press or
// toggle (BlockedByModal), as it refuses the mouse and the keys.
class TCheckBox : public QCheckBox, public TObject {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked);

  TNotifyEvent OnClick;

 private:
  bool byCode_ = false;  // SetChecked runs
};

// Drop-down list without typing. ItemIndex is the chosen item or -1; Text its text, or empty
// when nothing is chosen. OnChange runs when the user picks an item, not when code sets one.
// The mouse wheel picks only while the list has the focus; over it otherwise it does nothing.
// Layout setting: itemHeight (int), the height in pixels of each row of the open list.
// An item chosen by the arrow keys while the list is closed is told to a screen reader as its
// open list's item taking the focus, as a reader expects of a drop-down list: Qt tells only a
// change of the box's name, which readers take for a repeat of what they have said.
class TComboBox : public QComboBox, public TObject {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr);
  ~TComboBox() override;

  TStrings& Items() { return *items_; }
  const TStrings& Items() const { return *items_; }
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);
  std::string Text() const;

  TNotifyEvent OnChange;

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  void showPopup() override;

 protected:
  bool event(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Tells a screen reader the item chosen while the box has the focus and the list is closed.
  void TellChosen(int index);

  std::unique_ptr<TStrings> items_;
  int itemHeight_ = 0;      // 0: the style's own row height
  bool heightSet_ = false;  // the open list's rows follow itemHeight_
};

// List box with single selection. ItemIndex is the selected item or -1. OnClick runs only when
// the user changes the selection with the mouse or the keyboard, never for changes by code.
class TListBox : public QListWidget, public TObject {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* parent = nullptr);
  ~TListBox() override;

  TStrings& Items() { return *items_; }
  const TStrings& Items() const { return *items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);

  TNotifyEvent OnClick;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  // The user moves the selection but cannot empty it: Ctrl does not deselect the selected
  // item, and a click where no item is changes nothing.
  QItemSelectionModel::SelectionFlags selectionCommand(
      const QModelIndex& index, const QEvent* event = nullptr) const override;

 private:
  friend class ListBoxStrings;
  class ByCode;  // marks selection changes made by code while it lives
  std::unique_ptr<TStrings> items_;
  int byCode_ = 0;
};

// Single-line edit box. OnChange runs on every change of the text, typed or set by code, and
// not when SetText gives the text it already holds. Characters that the code page cannot hold
// are refused as they are typed or pasted, so Text() is always the user's text, byte for byte;
// so are CR, LF and Ctrl-Z, which a line of a text file cannot carry.
class TEdit : public QLineEdit, public TObject {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

  std::string Text() const;
  void SetText(std::string_view text);
  int MaxLength() const { return maxLength(); }

  TNotifyEvent OnChange;
};

// Label. Sizes itself to its text unless the layout sets the dynamic property autoSize false.
// A caption set while its window is the active one is told to a screen reader (TellReaders).
class TLabel : public QLabel, public TObject {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
};

}  // namespace ui
