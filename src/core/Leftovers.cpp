/*
 * Picks out temporary files by name alone, then removes those whose writer has ended. A name that
 * parses to 0 is passed over before any process is looked up or file touched.
 */
#include "core/Leftovers.h"

#include <cerrno>
#include <limits>

#include "core/SystemCalls.h"

namespace core {

int LeftoverWriter(std::string_view name, std::string_view base) {
  // The length test comes first and keeps the indexing in range: base "a.txt" needs at least 7
  // characters, for the dots around it.
  if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[base.size() + 1] != '.')
    return 0;
  name.remove_prefix(base.size() + 2);
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
    return 0;
  name.remove_suffix(kSuffix.size());
  // PID.N, both written as std::to_string writes them.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return 0;
  // Ten digits at most keep the sum below from overflowing a long long.
  const auto isNumber = [](std::string_view digits) {
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1))
      return false;
    for (const char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const std::string_view pid = name.substr(0, dot);
  if (!isNumber(pid) || !isNumber(name.substr(dot + 1))) return 0;
  long long value = 0;
  for (const char c : pid) value = value * 10 + (c - '0');
  // "0" and "4294967295" pass as numbers but are outside 1 to the int maximum, so both give 0.
  return value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
}

void RemoveLeftovers(const std::string& folder, const std::string& base, int heldFd) noexcept {
  const int saved = errno;
  const int self = sys::ProcessId();
  sys::ForEachName(folder.c_str(), [&](const char* name) {
    const int writer = LeftoverWriter(name, base);
    // This process's own files stay, since one may belong to a save still under way.
    if (writer == 0 || writer == self) return;
    if (sys::ProcessRuns(writer)) return;  // it runs (or is someone else's)
    sys::RemoveUnheld((folder + "/" + name).c_str(), heldFd);
  });
  errno = saved;
}

}  // namespace core
