#pragma once
// The string grid as assistive technologies see it (a screen reader, over AT-SPI or Qt's UI
// Automation bridge alike, through these QAccessible interfaces): a table.
//
// - Rows: the grid's data rows, from FirstDataRow() on, are the table's rows 0, 1, ...; grid
//   row 0 gives the column headers. Columns as the grid's. The spacer rows between them
//   (TStringGrid::SpacerRows) are no rows of the table: one child stands in for them, named by
//   the grid's NoRowText, with row index -1.
// - A cell's name is its text, converted from the code page (an empty data cell's "пусто"); its
// rectangle is where it stands
//   on the screen (out of view: where it would stand, marked off-screen). The current row's
//   first cell (or the spacer's stand-in) is the focused one while the grid has the focus; the
//   highlighted data rows are the selected ones.
// - Cells are made when asked for and kept only while they describe what the grid shows: a
//   change of the rows or the cells (reported by the grid's table-model-changed events) drops
//   them, so that a reader asks afresh; so does handing out more than a few thousand. A million
//   rows cost nothing until a cell is asked for.
// - The grid tells its changes only while an assistive technology is listening
//   (QAccessible::isActive()); see TStringGrid's Tell* members.
#include <QAccessibleWidget>
#include <QPointer>
#include <cstdint>
#include <unordered_map>

namespace ui {

class TStringGrid;

// Tells a screen reader the grid's current row, as a notice, after a command changed the rows
// from a button (a delete, a sort): its cells in order, an empty one as "пусто", or the spacer
// rows' NoRowText. Nothing while the grid has the focus, where the reader hears its focus.
void TellCurrentRow(TStringGrid* grid);

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(TStringGrid* grid);
  ~GridAccessible() override;

  TStringGrid* Grid() const;

  // QAccessibleInterface
  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  // Refused, as a row's selection is, while a modal window blocks the grid's window.
  void doAction(const QString& name) override;
  QAccessibleInterface* focusChild() const override;

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int /*row*/) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int /*column*/) override { return false; }
  bool unselectRow(int /*row*/) override { return false; }
  bool unselectColumn(int /*column*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

  // The index among the children of the cell at grid row and column (row 0: the headers; a
  // spacer row: its stand-in, whatever the column).
  int ChildIndex(int gridRow, int column) const;
  // The cell at a grid row (0: its column header; a spacer row: the stand-in), made when first
  // asked for.
  QAccessibleInterface* Cell(int gridRow, int column) const;
  // Drops the cells handed out so far.
  void DropCells();

 private:
  void MakeRoom(std::size_t cells) const;  // drops the cells when these would be too many
  int SpacerChildren() const;              // 1 for the spacer rows' stand-in, 0 without any
  int FirstSelectedRow() const;            // the first highlighted data row (grid row)

  // Cells handed out, by grid row and column, as ids of Qt's accessibility cache (which owns
  // them once registered).
  mutable std::unordered_map<std::uint64_t, QAccessible::Id> cells_;
};

}  // namespace ui
