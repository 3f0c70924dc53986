#include "core/Errors.h"

#include <cerrno>

namespace core {

EInOutError::EInOutError(int code, InOutStage stage)
    : Exception(InOutErrorMessage(code)), code_(code), stage_(stage) {}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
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
//   kWindowsErrorBase + c (Windows only)      c    (the Windows error code as it stands)
//
// kFileNotOpen, kNotOpenForInput and kNotOpenForOutput (103, 104, 105) are raised by the
// text-file functions for calls on a file in the wrong state, not made from an errno.
int ErrnoToInOutCode(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
    case EILSEQ:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case EWOULDBLOCK:
    case EBUSY:
      return kSharingViolation;
    case EEXIST:
      return kFileExists;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceError;
    case ELOOP:
      return kTooManyLinks;
    default:
      if (err >= kWindowsErrorBase) return err - kWindowsErrorBase;
      return kOtherErrno + err;
  }
}

std::exception_ptr ReadFailureToKeep(std::exception_ptr failure) {
  if (!failure) return nullptr;
  try {
    std::rethrow_exception(failure);
  } catch (const EInOutError& e) {
    if (e.MissingAtOpen()) return nullptr;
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
