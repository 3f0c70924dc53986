/*
 * Serves text live from the grid but takes its shape from rows_ and cols_, which change only in
 * Sync. Views thus keep the old counts until Sync announces new ones.
 */
#include "ui/GridModel.h"

#include <algorithm>

#include "ui/Grids.h"
#include "ui/QtText.h"

namespace ui {

GridModel::GridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// A cell has no children, so a valid parent yields 0.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return ToQt(grid_->Cells(index.column(), index.row() + grid_->FixedRows()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return ToQt(grid_->Cells(section, 0));
  return section + grid_->FixedRows();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::Sync(bool structural, bool cells) {
  const int rows = std::max(grid_->RowCount() - grid_->FixedRows(), 0);
  const int cols = grid_->ColCount();
  if (structural || cols != cols_) {
    // Views reread everything after a reset, so the finer signals below are skipped.
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    endResetModel();
    return;
  }
  if (rows > rows_) {
    // rows_ changes between begin and end, as Qt requires; growing from 3 to 5 announces rows 3 to
    // 4.
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  if (cells) {
    // Runs once rows_ is current, so the last index exists; without rows only the titles are
    // announced.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  }
}

}  // namespace ui
