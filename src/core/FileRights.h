#pragma once
// What a new file takes over from the one it replaces, so that a save changes no one's access:
// the group (and, for root, the owner), the mode, the access control list and the extended
// attributes. Where the file system cannot keep one of these, the save goes on without it, as
// cp does.
#include "core/SystemCalls.h"

namespace core {

// Gives the file open at to the rights of the one open at from, described by st. A failure
// other than the file system's refusal to keep them raises EInOutError.
void KeepRights(int from, int to, const struct stat& st);

// The errors of a file system that cannot keep owners, modes, lists or attributes (FAT, many
// network and FUSE file systems), and of a user who may not set them (another's group).
bool CannotKeep(int err);

}  // namespace core
