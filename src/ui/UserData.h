#pragma once
// The user's own data folder, where a program started from the desktop menu keeps its files
// (--user-data on the command line), by the XDG base directory rules (on Windows the user's
// roaming application data, %APPDATA%\<folderName>). The system's side is core::sys's.
#include <initializer_list>
#include <string>
#include <string_view>

namespace ui {

// The option the desktop entry starts the program with: keep data.txt and types.txt in the
// user's own data folder instead of whatever working folder the launcher happens to give.
inline constexpr std::string_view UserDataOption = "--user-data";

// The user's data folder of that name: $XDG_DATA_HOME/<folderName>, or
// <home>/.local/share/<folderName> when XDG_DATA_HOME is unset, empty or not an absolute path,
// where home is $HOME, or the home the user database gives when HOME is unset, empty or not
// an absolute path (a relative one would follow whatever folder the program was started in).
std::string UserDataFolder(std::string_view folderName);
// That folder as the help names it: "$XDG_DATA_HOME/<folderName> (~/.local/share/<folderName>)",
// "%APPDATA%\<folderName>".
std::string UserDataFolderInWords(std::string_view folderName);

// Makes the user's data folder of that name when it is missing and makes it the working folder.
// A folder made now, for the first time, also gets newFiles, empty, so that the program's first
// start finds them; in a folder that was there already nothing is made. A failure throws
// EInOutError with the system's code; when the folder could not be entered the working folder
// stays.
void EnterUserDataFolder(std::string_view folderName,
                         std::initializer_list<const char*> newFiles = {});

}  // namespace ui
