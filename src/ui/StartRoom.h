#pragma once
// Whether the process has the room to start the toolkit and to show its error box. Short of it,
// the toolkit does not fail in a way a program can report: a thread it cannot start leaves it
// waiting for ever (the session bus's, which the accessibility bridge waits on), and GLib ends
// the process when an allocation fails. Under a limit on threads (ulimit -u) or on address space
// (ulimit -v) the program therefore asks first, before the toolkit starts.
#include <string>

namespace ui {

// Empty when there is room to start; else why there is none, in one line for the user. With
// room, the memory reserve for the error box is taken, and the stacks of the threads that the
// toolkit starts at start-up are left to the C library, which reuses them for those threads.
std::string WhyNoRoomToStart();

// Running short of address space must mean an error box, not a window that stays black for
// ever: the C library's default of a heap for each thread stands in the way, and is set aside
// here (once, before any thread starts; WhyNoRoomToStart and the application object call it).
void PrepareForShortMemory();

}  // namespace ui
