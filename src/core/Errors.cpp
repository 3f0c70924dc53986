#include "core/Errors.h"

#include <cerrno>

namespace core {

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

// The system's errno values as the platform's error codes:
//
//   errno                                     code
//   ENOENT                                    2    File not found
//   ENAMETOOLONG, ENOTDIR, EINVAL, EILSEQ     3    Invalid filename
//   EMFILE, ENFILE                            4    Too many open files
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY     5    File access denied
//   EBADF                                     6    (invalid handle)
//   EWOULDBLOCK (EAGAIN), EBUSY               32   another program holds the file
//   EEXIST                                    80   (the file exists)
//   ENOSPC, EDQUOT, EFBIG                     112  the disk is full
//   EIO                                       1117 (device input/output error)
//   ELOOP                                     1921 (too many symbolic links)
//   any other errno e                         10000 + e
//
// 103, 104 and 105 are the platform's "file not open", "not open for input" and "not open
// for output"; the text-file functions raise them for calls on a file in the wrong state.
int ErrnoToInOutCode(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
    case EILSEQ:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case EWOULDBLOCK:
    case EBUSY:
      return 32;
    case EEXIST:
      return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 112;
    case EIO:
      return 1117;
    case ELOOP:
      return 1921;
    default:
      return 10000 + err;
  }
}

std::exception_ptr ReadFailureToKeep(std::exception_ptr failure) {
  if (!failure) return nullptr;
  try {
    std::rethrow_exception(failure);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() == 2) return nullptr;
  } catch (...) {
  }
  return failure;
}

std::string FormatMessage(std::string_view pattern, std::string_view text) {
  std::string out;
  const std::size_t at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  out.reserve(pattern.size() + text.size());
  out.append(pattern.substr(0, at));
  out.append(text);
  out.append(pattern.substr(at + 2));
  return out;
}

}  // namespace core
