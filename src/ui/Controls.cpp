#include "ui/Controls.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAccessible>
#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QValidator>
#include <QWheelEvent>

#include "core/CodePage.h"
#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace ui {

namespace {

// Refuses any text holding a character that the code page cannot hold, or one that a line of
// a text file cannot carry (CR, LF, Ctrl-Z): a pasted line break would come back from the file
// as two texts, and a Ctrl-Z would end the file there.
class CodePageValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar ch : input)
      if (!core::IsAnsiChar(ch.unicode()) || ch == u'\r' || ch == u'\n' || ch == u'\x1A')
        return Invalid;
    return Acceptable;
  }
};

}  // namespace

// --- TButton ---

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  // Only an assistive technology's press (or Qt's own click()) reaches a button whose window a
  // modal window blocks: it is refused there, as the mouse and the keys are.
  connect(this, &QPushButton::clicked, this, [this] {
    if (!BlockedByModal(this)) Pressed();
  });
}

std::string TButton::Caption() const { return FromQt(text()); }
void TButton::SetCaption(std::string_view caption) { setText(ToQt(caption)); }
int TButton::ModalResult() const { return property("modalResult").toInt(); }
void TButton::SetModalResult(int result) { setProperty("modalResult", result); }
bool TButton::Cancel() const { return property("cancel").toBool(); }
void TButton::SetCancel(bool cancel) { setProperty("cancel", cancel); }

void TButton::Click() {
  if (isEnabled()) Pressed();
}

namespace {

// Enter or the keypad's Enter with no other modifier.
bool IsEnter(const QKeyEvent* e) {
  return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
         (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Hands Enter on to handle as the Space key a button takes; false for any other key.
template <class Handler>
bool EnterAsSpace(QKeyEvent* e, Handler handle) {
  if (!IsEnter(e)) return false;
  QKeyEvent space(e->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), e->isAutoRepeat());
  handle(&space);
  e->setAccepted(space.isAccepted());
  return true;
}

}  // namespace

void TButton::keyPressEvent(QKeyEvent* e) {
  if (!EnterAsSpace(e, [this](QKeyEvent* space) { QPushButton::keyPressEvent(space); }))
    QPushButton::keyPressEvent(e);
}

void TButton::keyReleaseEvent(QKeyEvent* e) {
  if (!EnterAsSpace(e, [this](QKeyEvent* space) { QPushButton::keyReleaseEvent(space); }))
    QPushButton::keyReleaseEvent(e);
}

void TButton::Pressed() {
  if (const int result = ModalResult(); result != 0)
    if (TForm* form = ParentForm(this)) form->SetModalResult(result);
  Application->Fire(OnClick, this);
}

// --- TCheckBox ---

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, [this] {
    // An assistive technology's toggle where a modal window blocks the window is undone, as the
    // mouse and the keys would not have made it.
    if (!byCode_ && BlockedByModal(this)) {
      const QSignalBlocker quiet(this);
      setChecked(!isChecked());
      return;
    }
    Application->Fire(OnClick, this);
  });
}

std::string TCheckBox::Caption() const { return FromQt(text()); }
void TCheckBox::SetCaption(std::string_view caption) { setText(ToQt(caption)); }

void TCheckBox::SetChecked(bool checked) {
  byCode_ = true;
  setChecked(checked);
  byCode_ = false;
}

// --- TComboBox ---

namespace {

class ComboStrings : public TStrings {
 public:
  explicit ComboStrings(QComboBox* box) : box_(box) {}
  int Count() const override { return box_->count(); }
  std::string Strings(int index) const override { return FromQt(box_->itemText(index)); }
  void SetStrings(int index, std::string_view text) override {
    box_->setItemText(index, ToQt(text));
  }
  // Qt chooses the first item that goes into an empty list; a drop-down list of ours keeps
  // "nothing chosen" until the user or the code chooses.
  int Add(std::string_view text) override {
    Insert(box_->count(), text);
    return box_->count() - 1;
  }
  void Insert(int index, std::string_view text) override {
    const bool noneChosen = box_->currentIndex() < 0;
    box_->insertItem(index, ToQt(text));
    if (noneChosen) box_->setCurrentIndex(-1);
  }
  void Delete(int index) override { box_->removeItem(index); }
  void Clear() override { box_->clear(); }

 private:
  QComboBox* box_;
};

// Paints a drop-down list's rows as the style's own delegate does, at the list's item height.
class ItemHeightDelegate : public QAbstractItemDelegate {
 public:
  ItemHeightDelegate(QAbstractItemDelegate* style, TComboBox* box)
      : QAbstractItemDelegate(box), style_(style), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    style_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = style_->sizeHint(option, index);
    if (box_->ItemHeight() > 0) size.setHeight(box_->ItemHeight());
    return size;
  }
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    return style_->editorEvent(event, model, option, index);
  }
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    return style_->helpEvent(event, view, option, index);
  }

 private:
  QAbstractItemDelegate* style_;  // the box's own; the box keeps it alive
  TComboBox* box_;
};

}  // namespace

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent), items_(std::make_unique<ComboStrings>(this)) {
  setEditable(false);
  setInsertPolicy(QComboBox::NoInsert);
  setFocusPolicy(Qt::StrongFocus);  // not WheelFocus: a wheel passing over takes no focus
  connect(this, &QComboBox::activated, this, [this] { Application->Fire(OnChange, this); });
  connect(this, &QComboBox::currentIndexChanged, this, &TComboBox::TellChosen);
}

void TComboBox::TellChosen(int index) {
  if (index < 0 || !hasFocus() || view()->isVisible() || !AssistiveTechnologyListens()) return;
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(this);
  QAccessibleInterface* list = box != nullptr ? box->child(0) : nullptr;
  QAccessibleInterface* item = list != nullptr ? list->child(index) : nullptr;
  if (item == nullptr) return;
  QAccessibleEvent focus(item, QAccessible::Focus);
  TellAssistiveTechnology(&focus);
}

TComboBox::~TComboBox() = default;

void TComboBox::SetItemHeight(int height) {
  itemHeight_ = height;
  if (heightSet_) view()->doItemsLayout();
}

void TComboBox::showPopup() {
  // The open list is made on first use, so the delegate goes in only then. It is set on the
  // view itself, which leaves the style's delegate to the box (QComboBox's own setter may
  // delete it).
  if (itemHeight_ > 0 && !heightSet_) {
    QAbstractItemView* list = view();
    list->setItemDelegate(new ItemHeightDelegate(list->itemDelegate(), this));
    list->doItemsLayout();
    heightSet_ = true;
  }
  QComboBox::showPopup();
}

bool TComboBox::event(QEvent* e) {
  if (e->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "itemHeight")
    SetItemHeight(property("itemHeight").toInt());
  return QComboBox::event(e);
}

void TComboBox::wheelEvent(QWheelEvent* e) {
  if (!hasFocus()) {
    e->ignore();
    return;
  }
  QComboBox::wheelEvent(e);
}

void TComboBox::SetItemIndex(int index) {
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

std::string TComboBox::Text() const {
  return currentIndex() < 0 ? std::string() : FromQt(currentText());
}

// --- TListBox ---

class TListBox::ByCode {
 public:
  explicit ByCode(TListBox* box) : box_(box) { ++box_->byCode_; }
  ~ByCode() { --box_->byCode_; }
  ByCode(const ByCode&) = delete;
  ByCode& operator=(const ByCode&) = delete;

 private:
  TListBox* box_;
};

class ListBoxStrings : public TStrings {
 public:
  explicit ListBoxStrings(TListBox* box) : box_(box) {}
  int Count() const override { return box_->count(); }
  std::string Strings(int index) const override { return FromQt(box_->item(index)->text()); }
  void SetStrings(int index, std::string_view text) override {
    TListBox::ByCode code(box_);
    box_->item(index)->setText(ToQt(text));
  }
  int Add(std::string_view text) override {
    TListBox::ByCode code(box_);
    box_->addItem(ToQt(text));
    return box_->count() - 1;
  }
  void Insert(int index, std::string_view text) override {
    TListBox::ByCode code(box_);
    box_->insertItem(index, ToQt(text));
  }
  // Deleting the selected item leaves none selected: Qt would move the selection to a
  // neighbour, which a reader would then hear as chosen.
  void Delete(int index) override {
    TListBox::ByCode code(box_);
    if (index == box_->ItemIndex() || index == box_->currentRow()) {
      box_->clearSelection();
      box_->setCurrentRow(-1);
    }
    delete box_->takeItem(index);
  }
  void Clear() override {
    TListBox::ByCode code(box_);
    box_->clear();
  }

 private:
  TListBox* box_;
};

TListBox::TListBox(QWidget* parent)
    : QListWidget(parent), items_(std::make_unique<ListBoxStrings>(this)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (byCode_ == 0) Application->Fire(OnClick, this);
  });
}

TListBox::~TListBox() = default;

int TListBox::ItemIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

void TListBox::SetItemIndex(int index) {
  ByCode code(this);
  if (index >= 0 && index < count()) {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
}

void TListBox::focusInEvent(QFocusEvent* event) {
  // Gaining the focus may make an item current; that is not the user's choice.
  ByCode code(this);
  QListWidget::focusInEvent(event);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
    return QItemSelectionModel::NoUpdate;
  return flags;
}

// --- TEdit ---

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new CodePageValidator(this));
  connect(this, &QLineEdit::textChanged, this, [this] { Application->Fire(OnChange, this); });
}

std::string TEdit::Text() const { return FromQt(text()); }

void TEdit::SetText(std::string_view text) {
  const QString value = ToQt(text);
  if (value == this->text()) return;
  setText(value);
  // A text set by code shows from its beginning, as a native edit box does (Qt would put the
  // cursor at the end and scroll a long text to show its end).
  setCursorPosition(0);
}

// --- TLabel ---

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

std::string TLabel::Caption() const { return FromQt(text()); }

void TLabel::SetCaption(std::string_view caption) {
  setText(ToQt(caption));
  // A caption set while the user works in the window (a result) is told to a screen reader,
  // which would pass over a label that changes away from the focus.
  if (isVisible() && window()->isActiveWindow()) TellReaders(this, text());
  const QVariant autoSize = property("autoSize");
  if (!autoSize.isValid() || autoSize.toBool()) adjustSize();
}

}  // namespace ui
