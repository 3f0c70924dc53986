// The texts between the code page's bytes and Qt's strings: every byte string survives the way
// into a widget and back, and a character the code page lacks is dropped from the user's side
// (FromQt) or shown as '?' in the program's own texts (Ansi).
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/FormatSettings.h"
#include "ui/Classes.h"
#include "ui/QtText.h"

namespace {

void UseCodePage(int page) {
  core::TFormatSettings settings;
  settings.CodePage = page;
  core::SetFormatSettings(settings);
}

TEST(QtText, EveryByteStringSurvivesTheWayIntoQtAndBack) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(page);
    UseCodePage(page);
    const QString text = ui::ToQt(bytes);
    EXPECT_EQ(text.size(), 256);  // one character a byte, also for the undefined ones
    EXPECT_EQ(ui::FromQt(text), bytes);
    EXPECT_EQ(ui::FromQt(ui::ToQt("")), "");
  }
  UseCodePage(1251);
}

TEST(QtText, ACharacterTheCodePageLacksIsDroppedFromInputAndMarkedInOwnTexts) {
  UseCodePage(1251);
  struct Case {
    const char16_t* text;
    std::string input;  // FromQt
    std::string own;    // Ansi
  };
  const Case cases[] = {
      {u"Лыжи", "\xCB\xFB\xE6\xE8", "\xCB\xFB\xE6\xE8"},
      {u"a€b",
       "a\x88"
       "b",
       "a\x88"
       "b"},                  // the euro sign is in Windows-1251
      {u"aΩb", "ab", "a?b"},  // Greek is not
      {u"Ω", "", "?"},
      {u"x😀", "x", "x??"},  // a character outside the BMP is two code units, each lacking
      {u"", "", ""},
  };
  for (const Case& c : cases) {
    const std::u16string_view text(c.text);
    SCOPED_TRACE(QString::fromStdU16String(std::u16string(text)).toStdString());
    EXPECT_EQ(ui::FromQt(QString::fromStdU16String(std::u16string(text))), c.input);
    EXPECT_EQ(ui::Ansi(text), c.own);
  }
  EXPECT_EQ(ui::FromUnicode(u"aΩbΩ", "<?>"), "a<?>b<?>");
}

}  // namespace
