#pragma once
// The program's command line, read by the platform's conventions before the application object
// exists and before any file is touched (so --help needs no display):
//
//   -h, --help      the usage on standard output; the program then ends with status 0, or 1
//                   when that cannot be written
//   -v, --version   "NAME VERSION" on standard output; ends with 0 (or 1, likewise)
//   --user-data     keep the files in the user's data folder (UserDataOption)
//
// Options stand in any order and may be repeated; --help wins over --version. Anything else is
// a mistake, the toolkit's own options (-style, -reverse, -platform, ...) included, since the
// toolkit is never shown them: a line naming it, then the usage, on standard error, and the
// program ends with status 2. NAME is the program file's name without its folder.
#include <optional>
#include <string_view>

namespace ui {

// What the command line tells of the program, given by it: its file's name where the command
// line has none, the version --version prints, the name of the user's data folder that
// --user-data's help names.
struct TProgramInfo {
  std::string_view Name;
  std::string_view Version;
  std::string_view DataFolderName;
};

struct TCommandLine {
  bool UserData = false;  // --user-data was given
  // Set when the program is to end at once with this status, having printed what was asked.
  std::optional<int> ExitStatus;
};

// The status of a command line that is not understood (the convention of the shell's tools).
inline constexpr int UsageExitStatus = 2;
// The status of --help or --version whose text could not be written (standard output a full
// disk, say), after a line on standard error.
inline constexpr int OutputFailureStatus = 1;

TCommandLine ReadCommandLine(int argc, const char* const* argv, const TProgramInfo& program);

}  // namespace ui
