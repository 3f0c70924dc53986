#pragma once
// A seam for tests: every system call of the text-file functions first asks the hook, which
// may make that call fail with an errno value of its choice. Without a hook the calls run as
// they are; the cost is one load and one branch per call.

namespace core {

enum class SysCall {
  Open,
  Read,
  Write,
  Fsync,
  Rename,
  Close,
  Flock,
  Stat,  // stat, lstat and fstat
  Access,
  Readlink,
  Fchmod,
  Unlink,
  Link,
  Fchown,
  Acl,    // reading and setting a file's access control list
  Xattr,  // listing, reading and setting a file's extended attributes
};

// Returns 0 to let the call proceed, or the errno value to fail it with.
using FaultHook = int (*)(SysCall call);

namespace testing {
// nullptr removes the hook.
void SetFaultHook(FaultHook hook);
}  // namespace testing

}  // namespace core
