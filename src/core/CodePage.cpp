/*
 * Converts texts between one-byte Windows code pages and UTF-16, using tables that cover only the
 * bytes from 0x80 up, since the lower half is taken as ASCII. Decoding indexes those tables
 * directly, while encoding goes through a 65,536-entry inverse, built once per page and then
 * shared by the threads. An unsupported page number falls back to 1251 in both directions, so they
 * still agree with each other. The overloads without a page ask FormatSettings for it on each
 * call.
 */
#include "core/CodePage.h"

#include <array>
#include <iterator>
#include <memory>
#include <mutex>

#include "core/FormatSettings.h"

namespace core {

namespace {

#include "core/CodePageTables.inc"

// Runs parallel to kUpper: a page's position here selects its table there, so 1251 at index 2 goes
// with kCp1251. Change both arrays together.
constexpr int kPages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
constexpr const char16_t* kUpper[] = {kCp874,  kCp1250, kCp1251, kCp1252, kCp1253,
                                      kCp1254, kCp1255, kCp1256, kCp1257, kCp1258};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

int PageIndex(int codePage) {
  for (int i = 0; i < kPageCount; ++i)
    if (kPages[i] == codePage) return i;
  return -1;
}

const char16_t* UpperHalf(int codePage) {
  const int index = PageIndex(codePage);
  return index < 0 ? nullptr : kUpper[index];
}

// UTF-16 code unit to byte, for one code page; 0 marks a character the page cannot hold
// (U+0000 itself is handled apart).
struct ReverseTable {
  std::array<unsigned char, 65536> bytes{};
  explicit ReverseTable(const char16_t* upper) {
    for (int b = 0; b < 0x80; ++b)
      bytes[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    for (int b = 0x80; b < 0x100; ++b) bytes[upper[b - 0x80]] = static_cast<unsigned char>(b);
  }
};

// Built on first use of each page; the program uses one or two.
const ReverseTable* Reverse(int codePage) {
  struct Slot {
    std::once_flag once;
    std::unique_ptr<ReverseTable> table;
  };
  static Slot slots[kPageCount];
  const int index = PageIndex(codePage);
  if (index < 0) return nullptr;
  Slot& slot = slots[index];
  // Threads that meet on the first use of a page wait here for a single build; later calls only
  // read the finished table.
  std::call_once(slot.once, [&] { slot.table = std::make_unique<ReverseTable>(kUpper[index]); });
  return slot.table.get();
}

// An unknown code page is treated as the program's own, Windows-1251.
const char16_t* UpperHalfOrDefault(int codePage) {
  const char16_t* upper = UpperHalf(codePage);
  return upper ? upper : kCp1251;
}

const ReverseTable* ReverseOrDefault(int codePage) {
  const ReverseTable* table = Reverse(codePage);
  // 1251 is in kPages, so this never yields null, and the callers dereference the result
  // unchecked.
  return table ? table : Reverse(1251);
}

}  // namespace

bool IsSupportedCodePage(int codePage) { return UpperHalf(codePage) != nullptr; }

std::u16string AnsiToUnicode(std::string_view bytes, int codePage) {
  const char16_t* upper = UpperHalfOrDefault(codePage);
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? static_cast<char16_t>(b) : upper[b - 0x80];
  }
  return out;
}

std::u16string AnsiToUnicode(std::string_view bytes) {
  return AnsiToUnicode(bytes, FormatSettings().CodePage);
}

bool UnicodeToAnsi(std::u16string_view text, std::string& out, int codePage) {
  const ReverseTable* table = ReverseOrDefault(codePage);
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    const unsigned char b = table->bytes[ch];
    // U+0000 and a character outside the page both read as 0 from the table; the character itself
    // tells them apart.
    if (b == 0 && ch != 0) return false;
    out[i] = static_cast<char>(b);
  }
  return true;
}

bool UnicodeToAnsi(std::u16string_view text, std::string& out) {
  return UnicodeToAnsi(text, out, FormatSettings().CodePage);
}

bool IsAnsiChar(char16_t ch, int codePage) {
  return ch == 0 || ReverseOrDefault(codePage)->bytes[ch] != 0;
}

bool IsAnsiChar(char16_t ch) { return IsAnsiChar(ch, FormatSettings().CodePage); }

}  // namespace core
