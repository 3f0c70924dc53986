/*
 * Splits path names, follows symbolic links one at a time and refuses what is not a plain file.
 * Failures leave through FailWith as an EInOutError. Callers must set errno-style codes, not
 * platform codes.
 */
#include "core/FilePaths.h"

#include <cerrno>

#include "core/SystemCalls.h"

namespace core {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/data.txt" the cut at 0 would give an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsValidName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos && name.back() != '/';
}

bool BitsAllow(const struct stat& st, mode_t bits) {
  if (sys::EffectiveUser() != 0) return true;
  return (st.st_mode & bits) != 0;
}

void FailWith(int err, InOutStage stage) { throw EInOutError(ErrnoToInOutCode(err), stage); }

void RefuseUnlessPlain(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) FailWith(EISDIR);
  if (!S_ISREG(st.st_mode)) FailWith(EACCES);
}

std::string ResolveTarget(const std::string& name, bool& exists, struct stat& st) {
  std::string path = name;
  for (int depth = 0; depth < 40; ++depth) {
    if (sys::Lstat(path.c_str(), &st) != 0) {
      // ENOENT is an answer, not a failure: a dangling link yields the path it points to.
      if (errno != ENOENT) FailWith(errno);
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    char link[4096];
    const ssize_t length = sys::Readlink(path.c_str(), link, sizeof link);
    if (length < 0) FailWith(errno);
    // readlink cuts a long target silently, so a full buffer counts as too long.
    if (static_cast<std::size_t>(length) >= sizeof link) FailWith(ENAMETOOLONG);
    std::string next(link, static_cast<std::size_t>(length));
    // A relative target counts from the link's folder: "a/b" linking to "c" gives "a/c".
    if (next.front() != '/' && path.find('/') != std::string::npos)
      next = FolderOf(path) + "/" + next;
    path = std::move(next);
  }
  FailWith(ELOOP);
}

}  // namespace core
