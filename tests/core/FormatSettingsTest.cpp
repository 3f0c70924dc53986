/*
 * Checks how a locale name becomes date, time, decimal and code page settings, and which locale a
 * running process takes them from. LocaleFormatSettings is given names directly and needs no
 * preparation. ProcessFormatSettings looks at its surroundings: the locale variables in the POSIX
 * tests, the user's regional settings in the Windows one. Those tests therefore read the old
 * values before they change anything. The expectations build on each other, since the process
 * tests reuse results that the tables of locale names establish.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/Posix.h"
#include "core/Convert.h"
#include "core/FormatSettings.h"

namespace core {
namespace {

// One locale name with all the settings it must give. The separators stand apart from the patterns
// because they are settings of their own, yet must match them: "M/d/yyyy" goes with '/'. The
// markers am and pm are empty where the time pattern has no tt.
struct Expected {
  const char* locale;
  const char* date;
  char dateSep;
  const char* time;
  char timeSep;
  const char* am;
  const char* pm;
  char decimal;
  int codePage;
};

// The part after the dot or the @ changes nothing: ru_RU.UTF-8 still gives code page 1251, not
// UTF-8, and de_DE@euro equals de_DE. An empty name, C and POSIX give the Russian settings.
TEST(FormatSettings, TheNamedLocalesGiveExactlyTheirSettings) {
  const Expected cases[] = {
      {"ru_RU", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"ru_RU.UTF-8", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"ru_RU.CP1251", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"C", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"C.UTF-8", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"POSIX", "dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', 1251},
      {"en_US", "M/d/yyyy", '/', "h:mm:ss tt", ':', "AM", "PM", '.', 1252},
      {"en_US.UTF-8", "M/d/yyyy", '/', "h:mm:ss tt", ':', "AM", "PM", '.', 1252},
      {"en_GB.UTF-8", "dd/MM/yyyy", '/', "HH:mm:ss", ':', "", "", '.', 1252},
      {"de_DE", "dd.MM.yyyy", '.', "HH:mm:ss", ':', "", "", ',', 1252},
      {"de_DE@euro", "dd.MM.yyyy", '.', "HH:mm:ss", ':', "", "", ',', 1252},
  };
  for (const Expected& c : cases) {
    const TFormatSettings s = LocaleFormatSettings(c.locale);
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(s.ShortDateFormat, c.date);
    EXPECT_EQ(s.DateSeparator, c.dateSep);
    EXPECT_EQ(s.LongTimeFormat, c.time);
    EXPECT_EQ(s.TimeSeparator, c.timeSep);
    EXPECT_EQ(s.TimeAMString, c.am);
    EXPECT_EQ(s.TimePMString, c.pm);
    EXPECT_EQ(s.DecimalSeparator, c.decimal);
    EXPECT_EQ(s.CodePage, c.codePage);
  }
}

// The patterns are checked loosely here, only for a four-digit year and two-digit seconds, because
// their exact form comes from the system's locale data. The code page follows the language, and
// ja_JP shows the fallback, 1252.
TEST(FormatSettings, OtherLocalesTakeTheSystemDataAndTheirLanguagesCodePage) {
  const struct {
    const char* locale;
    int codePage;
    char decimal;
  } cases[] = {
      {"fr_FR.UTF-8", 1252, ','}, {"pl_PL", 1250, ','}, {"uk_UA", 1251, ','}, {"el_GR", 1253, ','},
      {"tr_TR", 1254, ','},       {"lt_LT", 1257, ','}, {"th_TH", 874, '.'},  {"ja_JP", 1252, '.'},
  };
  for (const auto& c : cases) {
    const TFormatSettings s = LocaleFormatSettings(c.locale);
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(s.CodePage, c.codePage);
    EXPECT_EQ(s.DecimalSeparator, c.decimal);
    EXPECT_NE(s.ShortDateFormat.find("yyyy"), std::string::npos) << s.ShortDateFormat;
    EXPECT_NE(s.LongTimeFormat.find("ss"), std::string::npos) << s.LongTimeFormat;
  }
  // A name no locale data knows is treated like C.
  EXPECT_EQ(LocaleFormatSettings("xx_YY").ShortDateFormat, "dd.MM.yyyy");
}

#ifdef PROKAT_TEST_POSIX_LOCALE
// Sets the locale variables for one test and puts the old values back.
class ProcessLocale : public ::testing::Test {
 protected:
  // The position of a name here is also its place in saved_, and the loops below count to a fixed
  // 5, so a new variable means changing all of them.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_CTYPE", "LANG"};
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      const char* v = std::getenv(kNames[i]);
      // Copied into a string at once, since unsetenv may invalidate what getenv returned. An empty
      // optional means the variable was unset, which differs from one set to an empty text.
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(kNames[i]);
    }
  }
  // Runs even when an ASSERT ends a test early, so no test leaves its variables to the next. A
  // variable that was unset is removed again, not set to an empty text.
  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
    SetFormatSettings(TFormatSettings{});
  }
  std::optional<std::string> saved_[5];
};

TEST_F(ProcessLocale, NothingSetGivesTheRussianSettings) {
  const TFormatSettings s = ProcessFormatSettings();
  EXPECT_EQ(s.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(s.CodePage, 1251);
  // C gives the Russian comma here, not the point that the C locale of the standard library uses.
  setenv("LANG", "C", 1);
  EXPECT_EQ(ProcessFormatSettings().DecimalSeparator, ',');
}

// The three variables disagree on purpose: LC_TIME alone would give dd.MM.yyyy, and LANG a comma
// and code page 1251, so each expected value can only come from LC_ALL.
TEST_F(ProcessLocale, LcAllOverridesEverything) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("LC_TIME", "de_DE", 1);
  setenv("LANG", "ru_RU.UTF-8", 1);
  const TFormatSettings s = ProcessFormatSettings();
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.DecimalSeparator, '.');
  EXPECT_EQ(s.CodePage, 1252);
}

TEST_F(ProcessLocale, EachSettingTakesItsOwnCategoryThenLang) {
  setenv("LC_TIME", "en_US.UTF-8", 1);
  setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  setenv("LC_CTYPE", "pl_PL.UTF-8", 1);
  setenv("LANG", "ru_RU.UTF-8", 1);
  TFormatSettings s = ProcessFormatSettings();
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.LongTimeFormat, "h:mm:ss tt");
  EXPECT_EQ(s.DecimalSeparator, ',');
  // Only pl_PL gives 1250: the other locales set here give 1252 or 1251.
  EXPECT_EQ(s.CodePage, 1250);
  setenv("LC_ALL", "", 1);  // empty counts as unset
  unsetenv("LC_NUMERIC");
  s = ProcessFormatSettings();
  EXPECT_EQ(s.DecimalSeparator, ',');  // from LANG, Russian
  // Changing LANG alone turns the comma into a point, which shows that the separator follows LANG
  // once LC_NUMERIC is gone.
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_EQ(ProcessFormatSettings().DecimalSeparator, '.');
}

TEST_F(ProcessLocale, TheMarkersAreHeldInTheCodePageOfTheTexts) {
  // LC_TIME supplies the markers and LC_CTYPE the code page, so the two can disagree.
  setenv("LC_TIME", "el_GR.UTF-8", 1);
  setenv("LC_CTYPE", "ru_RU.UTF-8", 1);
  const TFormatSettings greek = LocaleFormatSettings("el_GR.UTF-8");
  // The Greek markers come from the locale data; were they empty, the last comparison would prove
  // nothing.
  ASSERT_FALSE(greek.TimeAMString.empty());
  const TFormatSettings s = ProcessFormatSettings();
  EXPECT_EQ(s.CodePage, 1251);
  // Greek letters have no place in Windows-1251: the plain markers stand in.
  EXPECT_EQ(s.TimeAMString, "AM");
  EXPECT_EQ(s.TimePMString, "PM");
  // With both categories Greek, the code page is 1253, which has these letters, and the markers
  // come through unchanged.
  setenv("LC_CTYPE", "el_GR.UTF-8", 1);
  EXPECT_EQ(ProcessFormatSettings().TimeAMString, greek.TimeAMString);
}
#else
// Windows: the user's regional settings, as the user set them (as Control Panel does, through
// SetLocaleInfo), with their separators taken out, and the ANSI code page.
TEST(ProcessLocale, TheUsersRegionalSettingsAndTheAnsiCodePage) {
  // The order matters: types[i], saved[i] and values[i] of each case belong together.
  const LCTYPE types[] = {LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT, LOCALE_SDECIMAL, LOCALE_S1159,
                          LOCALE_S2359};
  std::vector<std::wstring> saved;
  for (const LCTYPE type : types) {
    // Zeroed, so that a failed GetLocaleInfoW leaves an empty text, which the restoring loop
    // skips.
    wchar_t value[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, value, 128);
    saved.emplace_back(value);
  }
  // The ANSI code page depends on the machine, so it is asked for and not written into the cases.
  const int acp = static_cast<int>(GetACP());
  // Only patterns, decimal separator and markers are set; the expected date and time separators
  // must be found in the patterns, such as '/' in "dd/MM/yyyy".
  const struct {
    const wchar_t* values[5];
    TFormatSettings settings;
  } cases[] = {
      {{L"dd.MM.yyyy", L"H:mm:ss", L",", L"", L""},
       {"dd.MM.yyyy", '.', "H:mm:ss", ':', "", "", ',', acp}},
      {{L"M/d/yyyy", L"h:mm:ss tt", L".", L"AM", L"PM"},
       {"M/d/yyyy", '/', "h:mm:ss tt", ':', "AM", "PM", '.', acp}},
      {{L"dd/MM/yyyy", L"HH:mm:ss", L".", L"", L""},
       {"dd/MM/yyyy", '/', "HH:mm:ss", ':', "", "", '.', acp}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.ShortDateFormat + " " + c.settings.LongTimeFormat);
    for (int i = 0; i < 5; ++i) {
      // An empty value is not set, so the third case runs with the AM and PM of the second still
      // in place. It expects empty markers all the same, because HH:mm:ss has no tt.
      if (*c.values[i] != L'\0') {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, types[i], c.values[i]));
      }
    }
    const TFormatSettings s = ProcessFormatSettings();
    EXPECT_EQ(s.ShortDateFormat, c.settings.ShortDateFormat);
    EXPECT_EQ(s.DateSeparator, c.settings.DateSeparator);
    EXPECT_EQ(s.LongTimeFormat, c.settings.LongTimeFormat);
    EXPECT_EQ(s.TimeSeparator, c.settings.TimeSeparator);
    EXPECT_EQ(s.TimeAMString, c.settings.TimeAMString);
    EXPECT_EQ(s.TimePMString, c.settings.TimePMString);
    EXPECT_EQ(s.DecimalSeparator, c.settings.DecimalSeparator);
    EXPECT_EQ(s.CodePage, acp);
  }
  for (int i = 0; i < 5; ++i)
    if (!saved[static_cast<std::size_t>(i)].empty())
      SetLocaleInfoW(LOCALE_USER_DEFAULT, types[i], saved[static_cast<std::size_t>(i)].c_str());
}
#endif

}  // namespace
}  // namespace core
