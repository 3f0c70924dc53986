#pragma once
// Whether the toolkit has a display to open the windows on. Without one it would abort the
// process ("could not connect to display", a core dump), so the program asks first: a display
// is there to try when DISPLAY or WAYLAND_DISPLAY is set and not empty, or when
// QT_QPA_PLATFORM chooses a platform itself (offscreen, say). A display that is named but
// cannot be reached is still the toolkit's to report.
#include <string>

namespace ui {

// Empty when there is a display to try; else why there is none, in one line for the user.
std::string WhyNoDisplay();

}  // namespace ui
