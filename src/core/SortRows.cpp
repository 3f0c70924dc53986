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
}  // namespace

void SortRows(CellStore& store, int first, int column, bool numeric, bool descending) {
  const int rows = store.RowCount() - first;
  if (first < 0 || rows < 2) return;  // nothing to order
  const CellStore& cells = store;
  const auto cell = [&cells, column](int r) {
    cells.Prefetch(r + kPrefetchAhead);
    return cells.Get(column, r);
  };
  // The order is found before any row moves, so a failure leaves the rows where they are.
  const std::vector<int> order = numeric ? StableOrderByNumber(first, rows, descending, cell)
                                         : StableOrderByText(first, rows, descending, cell);
  store.Permute(first, order);
}

}  // namespace core
