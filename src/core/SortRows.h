#pragma once
// The sort command's reordering of a table's rows, without a window.
//
// SortRows orders rows first to RowCount() - 1 of the store stably by the cells of one column:
// as number texts (StrToInt) when numeric, else in text order (CompareStr, unsigned bytes);
// descending negates every comparison, so rows that compare equal keep their order either way.
// Fewer than two rows are left alone and nothing is read. A number cell that is not a number
// text raises its failure (EConvertError), the first such cell in row order being the one named,
// which is the cell the row-by-row insertion sort meets first; the store is then as it was. Each
// key is read once, on several threads at once; each row reference moves once.
namespace core {

class CellStore;

void SortRows(CellStore& store, int first, int column, bool numeric, bool descending);

}  // namespace core
