/*
 * Converts between single-byte text and UTF-16 in both directions and checks that no byte is lost
 * and no character is silently replaced. The first cases name the page in each call; the last
 * leaves it out, so the page comes from the format settings installed just before. Those settings
 * outlive a call, so that case ends by installing the default ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CodePage.h"
#include "core/FormatSettings.h"

namespace core {
namespace {

constexpr int kPages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

TEST(CodePage, EveryByteStringSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int page : kPages) {
    ASSERT_TRUE(IsSupportedCodePage(page));
    // A byte the page leaves undefined becomes the code unit of the same number, as 0x98 does in
    // 1251. A common replacement character would still give 256 units but could not be turned
    // back.
    const std::u16string text = AnsiToUnicode(all, page);
    ASSERT_EQ(text.size(), 256u);
    std::string back;
    ASSERT_TRUE(UnicodeToAnsi(text, back, page)) << page;
    EXPECT_EQ(back, all) << page;
    for (char16_t ch : text) EXPECT_TRUE(IsAnsiChar(ch, page)) << page << " " << int(ch);
  }
}

TEST(CodePage, KnownCharactersAndUndefinedBytes) {
  const struct {
    int page;
    unsigned char byte;
    char16_t ch;
  } cases[] = {
      {1251, 0xC0, u'А'}, {1251, 0xFF, u'я'}, {1251, 0xA8, u'Ё'}, {1251, 0xB8, u'ё'},
      {1251, 0x88, u'€'}, {1251, 0xB9, u'№'}, {1251, 0x98, 0x98},  // undefined in 1251
      {1252, 0x80, u'€'}, {1252, 0x81, 0x81}, {1252, 0xE9, u'é'}, {1250, 0xB3, u'ł'},
      {1253, 0xC1, u'Α'}, {1253, 0xAA, 0xAA}, {874, 0xA1, u'ก'},  {1251, 'A', u'A'},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(AnsiToUnicode(byte, c.page), std::u16string(1, c.ch)) << c.page << " " << c.byte;
    std::string back;
    ASSERT_TRUE(UnicodeToAnsi(std::u16string(1, c.ch), back, c.page));
    EXPECT_EQ(back, byte);
  }
}

TEST(CodePage, ACharacterThePageCannotHoldIsReportedNotReplaced) {
  std::string out;
  EXPECT_TRUE(UnicodeToAnsi(u"Привет, мир", out, 1251));
  EXPECT_EQ(out, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
  // One unfit character refuses the text as a whole: "aé" fails although 1251 holds the "a". The
  // last text is a surrogate pair.
  for (const char16_t* text : {u"日本", u"Ω", u"aé", u"\xD83D\xDE00"}) {
    EXPECT_FALSE(UnicodeToAnsi(text, out, 1251));
  }
  EXPECT_FALSE(IsAnsiChar(u'Ω', 1251));
  EXPECT_TRUE(IsAnsiChar(u'Ω', 1253));
  EXPECT_TRUE(IsAnsiChar(u'\0', 1251));
  EXPECT_FALSE(IsAnsiChar(u'Я', 1252));
}

TEST(CodePage, TheCurrentPageFollowsTheRegionalSettings) {
  // The same byte 0xC0 is read by page 1251 here and by 1252 under en_US.
  SetFormatSettings(LocaleFormatSettings("ru_RU"));
  EXPECT_EQ(AnsiToUnicode("\xC0"), u"А");
  SetFormatSettings(LocaleFormatSettings("en_US"));
  EXPECT_EQ(AnsiToUnicode("\xC0"), u"À");
  std::string out;
  EXPECT_FALSE(UnicodeToAnsi(u"Я", out));
  EXPECT_FALSE(IsAnsiChar(u'Я'));
  SetFormatSettings(TFormatSettings{});
  EXPECT_TRUE(IsAnsiChar(u'Я'));
  EXPECT_FALSE(IsSupportedCodePage(65001));
  EXPECT_FALSE(IsSupportedCodePage(1259));
}

}  // namespace
}  // namespace core
