#include "core/SortRows.h"

#include <vector>

#include "core/CellStore.h"
#include "core/StableOrder.h"

namespace core {

namespace {
// Rows ahead of the one read whose lines are asked for meanwhile: about what the memory's
// latency hides. After an earlier sort the rows' lines lie scattered, so each key read would
// otherwise wait for the memory.
constexpr int kPrefetchAhead = 24;

// One column's cells as the text order reads them: the hints ask for a row's reference, then
// for its lines.
class ColumnSource final : public TextSource {
 public:
  ColumnSource(const CellStore& cells, int column) : cells_(cells), column_(column) {}
  std::string_view Text(int row) const override { return cells_.Get(column_, row); }
  void Locate(int row) const override { cells_.PrefetchRef(row); }
  void Fetch(int row) const override { cells_.Prefetch(row); }

 private:
  const CellStore& cells_;
  const int column_;
};
}  // namespace

void SortRows(CellStore& store, int first, int column, bool numeric, bool descending) {
  const int rows = store.RowCount() - first;
  if (first < 0 || rows < 2) return;  // nothing to order
  const CellStore& cells = store;
  // The order is found before any row moves, so a failure leaves the rows where they are.
  std::vector<int> order;
  if (numeric) {
    // The numbers are read in row order.
    order = StableOrderByNumber(first, rows, descending, [&cells, column](int r) {
      cells.Prefetch(r + kPrefetchAhead);
      return cells.Get(column, r);
    });
  } else {
    order = StableOrderByText(first, rows, descending, ColumnSource(cells, column));
  }
  store.Permute(first, order);
}

}  // namespace core
