#pragma once
// The 8-bit ANSI code page in which the program holds every text, and its conversion to and
// from Unicode. This is the one place where bytes become characters: the form layer calls it
// where a text reaches a widget and where the user's input leaves one.
#include <string>
#include <string_view>

namespace core {

// Whether the program can hold its texts in codePage, a Windows code page number: 1250 to 1258
// and 874 can; 1251 is the default.
bool IsSupportedCodePage(int codePage);

// Converts bytes to UTF-16. Every byte maps to one character, also bytes the code page leaves
// undefined (they map to U+0080 + (byte - 0x80) range characters of their own), so that
// UnicodeToAnsi(AnsiToUnicode(b)) == b for every byte string b.
std::u16string AnsiToUnicode(std::string_view bytes, int codePage);
std::u16string AnsiToUnicode(std::string_view bytes);  // the current code page

// Converts UTF-16 to bytes. Returns false (and leaves out unspecified) when the text holds a
// character that the code page cannot hold; nothing is ever replaced by '?'.
bool UnicodeToAnsi(std::u16string_view text, std::string& out, int codePage);
bool UnicodeToAnsi(std::u16string_view text, std::string& out);  // the current code page

// Whether one UTF-16 code unit can be held by the code page.
bool IsAnsiChar(char16_t ch, int codePage);
bool IsAnsiChar(char16_t ch);

}  // namespace core
