/*
 * The UTF-8 overload goes through QString to UTF-16 and hands on to the other overload, which
 * records a failure without stopping the test and still returns the bytes.
 */
#include "CodePageText.h"

#include <gtest/gtest.h>

#include <QString>

#include "core/CodePage.h"

std::string Cp(std::u16string_view text) {
  std::string bytes;
  if (!core::UnicodeToAnsi(text, bytes)) ADD_FAILURE() << "not in the code page: " << bytes;
  return bytes;
}

std::string Cp(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return Cp(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                static_cast<std::size_t>(text.size())));
}
