#include "core/FileRights.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/FilePaths.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// Raises a failure unless it only says that this cannot be kept here.
void Check(int result) {
  if (result != 0 && !CannotKeep(errno)) FailWith(errno);
}

// The same for reading the old file's attributes, which a register that may be written but not
// read (mode 0200) keeps to itself.
void CheckRead() {
  if (errno != EACCES) Check(-1);
}

// The bytes of a call that reports the size it needs (flistxattr, fgetxattr): asked with room
// for what the first call said, again while the value grows in between. False when it failed
// (errno set).
template <class Call>
bool Sized(std::vector<char>& out, Call call) {
  for (;;) {
    const ssize_t need = call(nullptr, 0);
    if (need < 0) return false;
    out.resize(static_cast<std::size_t>(need));
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The extended attributes (user.* and the others the user may set), but the access control
// lists, which CopyAcl gives with the mode they belong to.
void KeepAttributes(int from, int to) {
  std::vector<char> names;
  if (!Sized(names, [&](char* p, std::size_t n) { return sys::ListXattrs(from, p, n); }))
    return CheckRead();
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const char* const name = names.data() + at;
    const std::size_t length = strnlen(name, names.size() - at);
    at += length + 1;
    if (std::string_view(name, length).starts_with("system.posix_acl_")) continue;
    const std::string key(name, length);
    if (!Sized(value,
               [&](char* p, std::size_t n) { return sys::GetXattr(from, key.c_str(), p, n); })) {
      if (errno != ENODATA) CheckRead();  // ENODATA: removed meanwhile
      continue;
    }
    Check(sys::SetXattr(to, key.c_str(), value.data(), value.size()));
  }
}

}  // namespace

bool CannotKeep(int err) {
  return err == ENOSYS || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP;
}

void KeepRights(int from, int to, const struct stat& st) {
  // First the group, which a member of it may give (root gives the owner too): a change of
  // owner or group clears the set-id bits, which the mode then puts back.
  if (sys::EffectiveUser() == 0)
    Check(sys::Fchown(to, st.st_uid, st.st_gid));
  else
    Check(sys::Fchown(to, static_cast<uid_t>(-1), st.st_gid));
  Check(sys::Fchmod(to, st.st_mode & 07777));
  // The list after the mode: setting it sets the group class's bits to its mask.
  Check(sys::CopyAcl(from, to));
  KeepAttributes(from, to);
}

}  // namespace core
