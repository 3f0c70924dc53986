#pragma once
// The string grid's cells for Qt's item views: model row m is grid row m + FixedRows(), the
// fixed row gives the horizontal header (the column titles), the vertical header gives the grid
// row numbers. Cells read as their text in Unicode (display and accessible text), selectable,
// never editable. The model reads the grid's store on every call, and hears of the store's
// changes only through Sync, which the grid calls in batches (TStringGrid::Model).
#include <QAbstractTableModel>

namespace ui {

class TStringGrid;

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(TStringGrid* grid);  // owned by the grid

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Brings the model's row and column counts up to the grid's and tells the views: a reset
  // when rows were removed or reordered (structural) or the columns changed, rows inserted or
  // removed at the end otherwise, and every cell and title changed when cells were written.
  void Sync(bool structural, bool cells);

 private:
  TStringGrid* grid_;
  int rows_ = 0;  // the counts the views were last told
  int cols_ = 0;
};

}  // namespace ui
