/*
 * Tells whether a file is hidden by its leading dot and, on Windows, its attribute; unreadable
 * attributes there count as not hidden.
 */
#include "common/FileKinds.h"

#ifdef _WIN32
#include <windows.h>
#endif

bool HiddenFile(const std::filesystem::path& path) {
  if (path.filename().string().rfind('.', 0) != 0) return false;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
#else
  return true;
#endif
}
