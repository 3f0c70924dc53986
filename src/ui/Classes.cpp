#include "ui/Classes.h"

#include "core/CodePage.h"

namespace ui {

int TStrings::IndexOf(std::string_view text) const {
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (Strings(i) == text) return i;
  return -1;
}

std::string Ansi(std::u16string_view text) {
  std::string bytes;
  if (core::UnicodeToAnsi(text, bytes)) return bytes;
  bytes.clear();
  std::string one;
  for (char16_t ch : text) {
    if (core::IsAnsiChar(ch) && core::UnicodeToAnsi(std::u16string_view(&ch, 1), one))
      bytes += one;
    else
      bytes += '?';
  }
  return bytes;
}

}  // namespace ui
