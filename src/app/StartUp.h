#pragma once
// The four windows as the program's start-up makes them, in order: the main window (whose
// table loads while it is shown), the record editor, the type dialog and the summaries dialog,
// each stored in its program-wide variable. A failure in a window's creation is reported in
// the error box as it happens and the next window is made; a failure the load meets after
// the main window's creation is still reported before the type list's.
void CreateStartUpWindows();
