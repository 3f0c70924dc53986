#pragma once
// Whether the toolkit has a display to open the windows on. Without one it would abort the
// process ("could not connect to display", a core dump), so the program asks first: a display
// is there to try when DISPLAY or WAYLAND_DISPLAY is set and not empty, or when
// QT_QPA_PLATFORM chooses a platform itself (offscreen, say). A display that is named but
// cannot be reached (a stale DISPLAY, a compositor gone) is found only by the toolkit, which
// ends the process with a fatal message: WatchTheDisplay turns that into the same one line and
// status 1.
#include <string>

namespace ui {

// Empty when there is a display to try; else why there is none, in one line for the user.
std::string WhyNoDisplay();

// From the call until EndWatchingTheDisplay, a fatal message of the toolkit (it cannot open its
// platform: no display to be reached) prints "PROGRAM: no display: WHY" on standard error, alone,
// and ends the process with status 1 instead of an abort and its core dump. WHY is the toolkit's
// first warning before it gave up ("could not connect to display :5"), else its fatal message's
// first line. The toolkit's other messages meanwhile are held, and shown at
// EndWatchingTheDisplay through the handler that was there before.
void WatchTheDisplay(const char* program);
void EndWatchingTheDisplay();

}  // namespace ui
