#pragma once
// The temporary files that saves killed earlier (a crash, a power cut, a kill) left beside a
// file: ".BASE.PID.N.tmp" (see AtomicReplace), whose process has ended.
#include <string>
#include <string_view>

namespace core {

// The process id in the name of a temporary file that a save of base made beside it, or 0 for
// any other name.
int LeftoverWriter(std::string_view name, std::string_view base);

// Removes from folder each plain file named as a save of base names it, whose process no longer
// runs and which no one holds locked. A save holds that lock while it writes, which keeps the
// file of a copy whose process id means nothing here (on another machine or in another
// container sharing the folder). Nothing else in the folder is touched; a file that cannot be
// removed stays, which costs room, not data, and does not fail the save. A save killed between
// making the backup's second name and renaming it over "NAME~" leaves a second name of the
// register itself, which the caller's own lock at heldFd (-1: none) holds: it goes too.
void RemoveLeftovers(const std::string& folder, const std::string& base, int heldFd) noexcept;

}  // namespace core
