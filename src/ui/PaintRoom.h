#pragma once
// Room for painting a window where address space is short (ulimit -v, prlimit --as). A paint
// that runs out of memory inside the toolkit cannot be undone: the toolkit's painting code does
// not unwind, a lock it held stays held (the next paint waits on it for ever) and the window's
// painter stays open. A window's paint therefore starts only with room for its picture and the
// painting's own needs, lent from the error box's reserve where it is short; with no room at all
// it is put off and tried again, and the window stays usable from the keyboard meanwhile.
class QEvent;
class QObject;
class QWidget;

namespace ui {

// The window whose paint the event starts (its exposure, or the request to repaint what
// changed in it), else null.
QWidget* PaintedWindow(QObject* receiver, const QEvent& event) noexcept;

// Room for one paint of a window, for as long as it lives. Where the room is short, the error
// box's reserve is given back for the paint and taken again afterwards.
class TPaintRoom {
 public:
  explicit TPaintRoom(const QWidget& window) noexcept;
  ~TPaintRoom();
  TPaintRoom(const TPaintRoom&) = delete;
  TPaintRoom& operator=(const TPaintRoom&) = delete;
  // False when there is no room for the paint even so: it must not start.
  explicit operator bool() const noexcept { return enough_; }

 private:
  bool enough_ = false;
};

// Paints the window again a little later: a paint put off for want of room.
void RepaintLater(QWidget* window) noexcept;

}  // namespace ui
