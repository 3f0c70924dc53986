/*
 * Converts between code page bytes and UTF-16 both ways; FromQt is FromUnicode with an empty
 * replacement, which is how characters get dropped.
 */
#include "ui/QtText.h"

#include "core/CodePage.h"

namespace ui {

QString ToQt(std::string_view ansi) {
  const std::u16string text = core::AnsiToUnicode(ansi);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
  return FromUnicode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size())),
                     "");
}

std::string FromUnicode(std::u16string_view text, std::string_view lacking) {
  std::string bytes;
  if (core::UnicodeToAnsi(text, bytes)) return bytes;
  // Character by character, only for the rare text that holds one the code page lacks.
  bytes.clear();
  std::string one;
  for (char16_t ch : text) {
    // Works by UTF-16 unit, so a character stored as a surrogate pair is tested as two halves and
    // gives `lacking` twice.
    if (core::IsAnsiChar(ch) && core::UnicodeToAnsi(std::u16string_view(&ch, 1), one))
      bytes += one;
    else
      bytes += lacking;
  }
  return bytes;
}

}  // namespace ui
