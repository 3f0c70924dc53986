#pragma once
// The one place where the program's texts, bytes in the ANSI code page (core/CodePage.h), meet
// Qt's Unicode strings: on the way into a widget and on the way out of one.
#include <QString>
#include <string>
#include <string_view>

namespace ui {

// Every byte becomes one character, so FromQt(ToQt(bytes)) == bytes for any bytes.
QString ToQt(std::string_view ansi);

// The text's bytes in the code page; characters the code page cannot hold are dropped (the
// edit boxes refuse them as they are typed, so only a text not typed there can hold one).
std::string FromQt(const QString& text);

// As FromQt, with each character the code page cannot hold written as `lacking` instead.
std::string FromUnicode(std::u16string_view text, std::string_view lacking);

}  // namespace ui
