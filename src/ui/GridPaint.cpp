// The string grid's painting.
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/GridLoad.h"
#include "ui/Grids.h"
#include "ui/QtText.h"

namespace ui {

// Painting: the fixed rows at the top, then the rows from TopRow down to the viewport's end.

void TStringGrid::paintEvent(QPaintEvent*) {
  if (pending_) FlushRows();  // being painted anyway
  QPainter painter(viewport());
  const QPalette& pal = palette();
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int scrollX = horizontalScrollBar()->value();
  const int right = ColX(ColCount()) - scrollX;  // just past the last column's line
  const QColor fixedLine = pal.color(QPalette::Dark);
  const QColor line = pal.color(QPalette::Midlight).darker(115);

  auto paintRow = [&](int row, int y) {
    const int h = RowHeights(row);
    const bool fixed = row < FixedRows();
    const bool selected = !fixed && Highlighted(row);
    const QColor back = fixed      ? pal.color(QPalette::Button)
                        : selected ? pal.color(QPalette::Highlight)
                                   : pal.color(QPalette::Base);
    painter.fillRect(QRect(-scrollX, y, right + scrollX, h), back);
    painter.setPen(fixed      ? pal.color(QPalette::ButtonText)
                   : selected ? pal.color(QPalette::HighlightedText)
                              : pal.color(QPalette::Text));
    int x = -scrollX;
    for (int c = 0; c < ColCount(); ++c) {
      const int w = colWidths_[c];
      if (x + w >= 0 && x < width && h > 0) {
        const std::string_view text = Cells(c, row);
        if (!text.empty())
          painter.drawText(QRect(x + 2, y, std::max(w - 4, 0), h),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(text));
      }
      x += w + GridLineWidth();
    }
    // Grid lines on the right of every cell and below the row.
    painter.setPen(fixed ? fixedLine : line);
    x = -scrollX;
    for (int c = 0; c < ColCount(); ++c) {
      x += colWidths_[c];
      painter.drawLine(x, y, x, y + h);
      x += GridLineWidth();
    }
    painter.drawLine(-scrollX, y + h, right - 1, y + h);
    if (row == row_ && hasFocus()) {
      QPen focus(pal.color(QPalette::HighlightedText));
      focus.setStyle(Qt::DotLine);
      painter.setPen(focus);
      painter.drawRect(QRect(-scrollX, y, right + scrollX - 2, h - 1));
    }
    return y + h + GridLineWidth();
  };

  int y = 0;
  for (int r = 0; r < FixedRows() && r < RowCount(); ++r) y = paintRow(r, y);
  for (int r = topRow_; r < RowCount() && y < height; ++r) y = paintRow(r, y);
  if (load_ && load_->Elapsed() >= std::chrono::seconds(1)) PaintLoading(painter, y);
  // A load waiting for the first paint starts once it has reached the screen: started
  // beside the window's own start, its threads' page faults and memory traffic would hold the
  // window up several times over.
  if (load_ && !loadStarted_) {
    loadStarted_ = true;
    QMetaObject::invokeMethod(this, &TStringGrid::StartLoading, Qt::QueuedConnection);
  }
}

// A load that takes a while says so in the empty space below the rows, where the loaded rows
// will stand.
void TStringGrid::PaintLoading(QPainter& painter, int y) {
  if (loadingText_.isEmpty()) return;
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(QRect(4, y + 4, std::max(viewport()->width() - 8, 0), kDefaultRowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, loadingText_);
}

}  // namespace ui
