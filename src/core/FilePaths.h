#pragma once
// The names and kinds of the files that TextFile reads and replaces, and how their failures are
// raised: every failure is an EInOutError with the platform's code for the errno value.
#include <string>

#include "core/Errors.h"
#include "core/SystemCalls.h"

namespace core {

// The folder of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string BaseOf(const std::string& path);
// Not empty, no NUL, not ending in a slash.
bool IsValidName(const std::string& name);

// The kernel lets root read and write every file. So that a read-only data.txt is never
// replaced by root either, the permission bits are checked here as an ordinary owner would
// meet them: root needs the bit in any of the owner, group or other classes. For everyone
// else the kernel's own checks (open, faccessat) decide.
bool BitsAllow(const struct stat& st, mode_t bits);
inline constexpr mode_t kReadBits = S_IRUSR | S_IRGRP | S_IROTH;
inline constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void FailWith(int err, InOutStage stage = InOutStage::Other);

// Only a plain file is read or replaced: a folder, a pipe (whose open waits for a writer), a
// socket or a device (/dev/zero never ends) is refused as the platform refuses a folder.
void RefuseUnlessPlain(const struct stat& st);

// The error of an open that did not wait: ENXIO where a socket, or a pipe that nobody reads,
// took the file's place, which is refused as any file that is not plain.
inline int OpenError(int err) { return err == ENXIO ? EACCES : err; }

// The file a name finally stands for, following symbolic links, even when it does not exist
// yet. Sets exists, and st for an existing file.
std::string ResolveTarget(const std::string& name, bool& exists, struct stat& st);

}  // namespace core
