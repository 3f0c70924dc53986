#include "ui/PaintRoom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "ui/MemoryReserve.h"

namespace ui {

namespace {

// What a paint takes beside the window's picture: the painting's caches (gradients, glyphs),
// its clip regions, the picture's way to the display.
constexpr std::size_t kPaintsOwnRoom = std::size_t{4} << 20;

// How long a paint put off for want of room waits before it is tried again.
constexpr int kRetryMilliseconds = 250;

// The window's picture: four bytes a pixel at the screen's scale.
std::size_t PictureBytes(const QWidget& window) noexcept {
  const qreal scale = window.devicePixelRatioF();
  const auto width = static_cast<std::size_t>(std::max(0.0, window.width() * scale) + 1);
  const auto height = static_cast<std::size_t>(std::max(0.0, window.height() * scale) + 1);
  return width * height * 4;
}

// Whether the reserve was lent to a paint and is still to be taken again.
bool& ReserveLent() noexcept {
  static bool lent = false;
  return lent;
}

}  // namespace

QWidget* PaintedWindow(QObject* receiver, const QEvent& event) noexcept {
  if (receiver == nullptr) return nullptr;
  if (event.type() != QEvent::UpdateRequest && event.type() != QEvent::Expose) return nullptr;
  if (receiver->isWidgetType()) {
    auto* const widget = static_cast<QWidget*>(receiver);
    return widget->isWindow() ? widget : nullptr;
  }
  // The toolkit's window under a widget that is a window: exposed, it paints that widget.
  if (receiver->isWindowType()) {
    auto* const window = static_cast<QWindow*>(receiver);
    if (window->handle() == nullptr) return nullptr;
    QWidget* const widget = QWidget::find(window->winId());
    return widget != nullptr && widget->windowHandle() == window ? widget : nullptr;
  }
  return nullptr;
}

TPaintRoom::TPaintRoom(const QWidget& window) noexcept {
  const std::size_t room = PictureBytes(window) + kPaintsOwnRoom;
  enough_ = AddressSpaceFor(room);
  if (!enough_ && MemoryReserve().Held()) {
    MemoryReserve().Release();
    ReserveLent() = true;
    enough_ = AddressSpaceFor(room);
  }
}

TPaintRoom::~TPaintRoom() {
  // Taken again once the paint is over; where the paint kept too much of it, after a later one.
  if (ReserveLent()) ReserveLent() = !MemoryReserve().Take();
}

void RepaintLater(QWidget* window) noexcept {
  try {
    // One retry at a time for each window; the windows that went meanwhile are dropped.
    static std::vector<QPointer<QWidget>> waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
    if (std::find(waiting.begin(), waiting.end(), window) != waiting.end()) return;
    waiting.emplace_back(window);
    QTimer::singleShot(kRetryMilliseconds, window, [window] {
      waiting.erase(std::remove(waiting.begin(), waiting.end(), window), waiting.end());
      // The whole window, since the exposure put off marked nothing to paint; and the request
      // itself, since the one put off still counts as sent for the window.
      window->update();
      QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
  } catch (...) {
    // No room even for the retry: the window is painted at its next exposure or change.
  }
}

}  // namespace ui
