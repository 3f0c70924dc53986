/*
 * Searches a list through its virtual Count and Strings, and leaves text conversion to
 * FromUnicode.
 */
#include "ui/Classes.h"

#include "ui/QtText.h"

namespace ui {

int TStrings::IndexOf(std::string_view text) const {
  // With no items the loop is skipped, giving -1.
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (Strings(i) == text) return i;
  return -1;
}

std::string Ansi(std::u16string_view text) { return FromUnicode(text, "?"); }

}  // namespace ui
