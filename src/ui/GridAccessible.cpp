#include "ui/GridAccessible.h"

#include <QWidget>
#include <algorithm>

#include "ui/Accessibility.h"
#include "ui/Grids.h"
#include "ui/QtText.h"
#include "ui/TableCellAccessible.h"

namespace ui {

namespace {

// At most this many cells are kept handed out: a reader walking a million rows with the cursor
// keys asks for one or more cells a row. Past it they are all dropped and made again when
// asked for; a reader then finds the ones it held gone and asks afresh. A list of the selected
// cells stops here too (a highlight over a million rows would make five million at once);
// counts and row lists are always whole.
constexpr std::size_t kMaxHandedOutCells = 4096;

std::uint64_t Key(int gridRow, int column) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(gridRow)) << 32) |
         static_cast<std::uint32_t>(column);
}

// One cell, or (grid row 0) one column header. It holds its place, not its text: the text is
// read from the grid whenever it is asked for.
// What a reader hears of a data cell: its text, or for an empty one a word that says so (a
// reader reading a row passes over a cell with no name, and the columns would seem to shift).
QString DataCellText(const TStringGrid& grid, int column, int row) {
  const std::string_view text = grid.Cells(column, row);
  return text.empty() ? QString::fromUtf8("пусто") : ToQt(text);
}

class GridCell : public TableCellAccessible {
 public:
  GridCell(TStringGrid* grid, int gridRow, int column)
      : TableCellAccessible(gridRow, column), grid_(grid) {}

  bool isValid() const override {
    return grid_ && row_ < grid_->RowCount() && column_ < grid_->ColCount();
  }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    if (Spacer()) return grid_->NoRowText();
    return row_ < grid_->FixedRows() ? ToQt(grid_->Cells(column_, row_))
                                     : DataCellText(*grid_, column_, row_);
  }

  bool Header() const override { return grid_ && row_ < grid_->FixedRows(); }

  void AddState(QAccessible::State& s) const override {
    if (!grid_->CellInView(column_, row_)) s.offscreen = true;
    if (!grid_->isVisible()) s.invisible = true;
    if (row_ >= grid_->FixedRows()) {
      s.focusable = true;
      s.selectable = true;
      s.selected = isSelected();
      const bool current = Spacer() ? grid_->Row() < grid_->FirstDataRow() : row_ == grid_->Row();
      s.focused = grid_->hasFocus() && current && column_ == 0;
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface && grid_ && row_ >= grid_->FixedRows())
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  // The stand-in for the spacer rows: no row of the table (its row index is -1).
  bool Spacer() const {
    return grid_ && row_ >= grid_->FixedRows() && row_ < grid_->FirstDataRow();
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return isValid() && grid_->Highlighted(row_); }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    auto* table = dynamic_cast<GridAccessible*>(parent());
    if (table == nullptr || Spacer()) return {};
    return {table->Cell(0, column_)};
  }
  int rowIndex() const override {
    return grid_ && !Spacer() && row_ >= grid_->FirstDataRow() ? row_ - grid_->FirstDataRow() : -1;
  }

  const TStringGrid* Grid() const { return grid_.data(); }
  int GridRow() const { return row_; }
  int Column() const { return column_; }

 private:
  QAbstractScrollArea* Table() const override { return grid_.data(); }
  QRect Place() const override { return grid_->CellPlace(column_, row_); }

  QPointer<TStringGrid> grid_;
};

}  // namespace

GridAccessible::GridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

GridAccessible::~GridAccessible() { DropCells(); }

TStringGrid* GridAccessible::Grid() const { return static_cast<TStringGrid*>(widget()); }

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State GridAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.extSelectable = true;  // shift-click and dragging stretch the highlight over rows
  return s;
}

// The children: the column headers, then one stand-in for the spacer rows (when the grid has
// any), then the cells of the rows, row by row.
int GridAccessible::SpacerChildren() const { return Grid()->SpacerRows() > 0 ? 1 : 0; }

int GridAccessible::ChildIndex(int gridRow, int column) const {
  const TStringGrid* grid = Grid();
  const int columns = grid->ColCount();
  if (gridRow < grid->FixedRows()) return gridRow * columns + column;
  if (gridRow < grid->FirstDataRow()) return grid->FixedRows() * columns;
  return (gridRow - grid->SpacerRows()) * columns + SpacerChildren() + column;
}

int GridAccessible::childCount() const {
  return (Grid()->FixedRows() + rowCount()) * Grid()->ColCount() + SpacerChildren();
}

QAccessibleInterface* GridAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  const TStringGrid* grid = Grid();
  const int columns = grid->ColCount();
  const int headers = grid->FixedRows() * columns;
  if (index < headers) return Cell(index / columns, index % columns);
  if (index < headers + SpacerChildren()) return Cell(grid->FixedRows(), 0);
  index -= headers + SpacerChildren();
  return Cell(grid->FirstDataRow() + index / columns, index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* cell = dynamic_cast<const GridCell*>(child);
  if (cell == nullptr || cell->Grid() != Grid() || !cell->isValid()) return -1;
  return ChildIndex(cell->GridRow(), cell->Column());
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  const TStringGrid* grid = Grid();
  const QPoint at = grid->viewport()->mapFromGlobal(QPoint(x, y));
  if (!grid->viewport()->rect().contains(at)) return nullptr;
  const int row = grid->RowAt(at.y());
  const int column = grid->ColAt(at.x());
  return row >= 0 && column >= 0 ? Cell(row, column) : nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const {
  return Grid()->hasFocus() ? Cell(Grid()->Row(), 0) : nullptr;
}

QAccessibleInterface* GridAccessible::Cell(int gridRow, int column) const {
  TStringGrid* grid = Grid();
  if (gridRow < 0 || gridRow >= grid->RowCount() || column < 0 || column >= grid->ColCount())
    return nullptr;
  // Every spacer row and column is the one stand-in.
  if (gridRow >= grid->FixedRows() && gridRow < grid->FirstDataRow()) {
    gridRow = grid->FixedRows();
    column = 0;
  }
  const std::uint64_t key = Key(gridRow, column);
  if (const auto it = cells_.find(key); it != cells_.end()) {
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it->second)) return cell;
    cells_.erase(it);
  }
  MakeRoom(1);
  auto* cell = new GridCell(grid, gridRow, column);
  cells_.emplace(key, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

void GridAccessible::MakeRoom(std::size_t cells) const {
  if (cells_.size() + cells > kMaxHandedOutCells) const_cast<GridAccessible*>(this)->DropCells();
}

void GridAccessible::DropCells() {
  // Qt's cache may have deleted some already, on its way out at the end of the program.
  for (const auto& [key, id] : cells_)
    if (QAccessible::accessibleInterface(id) != nullptr) QAccessible::deleteAccessibleInterface(id);
  cells_.clear();
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
  return row >= 0 ? Cell(row + Grid()->FirstDataRow(), column) : nullptr;
}

int GridAccessible::rowCount() const {
  return std::max(Grid()->RowCount() - Grid()->FirstDataRow(), 0);
}

int GridAccessible::columnCount() const { return Grid()->ColCount(); }

QString GridAccessible::columnDescription(int column) const {
  if (column < 0 || column >= columnCount()) return {};
  return ToQt(Grid()->Cells(column, 0));
}

// The highlighted rows a reader counts: a spacer row in the highlight is none of them.
int GridAccessible::FirstSelectedRow() const {
  return std::max(Grid()->Selection().Top, Grid()->FirstDataRow());
}

int GridAccessible::selectedRowCount() const {
  return std::max(Grid()->Selection().Bottom - FirstSelectedRow() + 1, 0);
}

int GridAccessible::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<int> GridAccessible::selectedRows() const {
  const TGridRect highlight = Grid()->Selection();
  QList<int> rows;
  rows.reserve(selectedRowCount());
  for (int r = FirstSelectedRow(); r <= highlight.Bottom; ++r)
    rows.push_back(r - Grid()->FirstDataRow());
  return rows;
}

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
  const TGridRect highlight = Grid()->Selection();
  const auto listed = std::min<std::size_t>(selectedCellCount(), kMaxHandedOutCells);
  MakeRoom(listed);  // so that none of the list is dropped while it is made
  QList<QAccessibleInterface*> cells;
  for (int r = FirstSelectedRow(); r <= highlight.Bottom; ++r)
    for (int c = 0; c < columnCount(); ++c) {
      if (static_cast<std::size_t>(cells.size()) == listed) return cells;
      cells.push_back(Cell(r, c));
    }
  return cells;
}

bool GridAccessible::isRowSelected(int row) const {
  return row >= 0 && Grid()->Highlighted(row + Grid()->FirstDataRow());
}

void TellCurrentRow(TStringGrid* grid) {
  if (grid->hasFocus() || !AssistiveTechnologyListens()) return;
  const int row = grid->Row();
  QString text;
  if (row < grid->FirstDataRow()) {
    text = grid->NoRowText();
  } else {
    for (int c = 0; c < grid->ColCount(); ++c)
      text += (c > 0 ? QStringLiteral(", ") : QString()) + DataCellText(*grid, c, row);
  }
  TellReaders(grid, text);
}

void GridAccessible::doAction(const QString& name) {
  if (!BlockedByModal(Grid())) QAccessibleWidget::doAction(name);
}

bool GridAccessible::selectRow(int row) {
  if (row < 0 || row >= rowCount() || BlockedByModal(Grid())) return false;
  Grid()->SetRow(row + Grid()->FirstDataRow());
  return true;
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
  // Rows appended leave every cell in its place and with its text; anything else may have
  // changed what a cell handed out shows, and a reader holding it would announce stale text.
  if (event->modelChangeType() != QAccessibleTableModelChangeEvent::RowsInserted) DropCells();
}

}  // namespace ui
