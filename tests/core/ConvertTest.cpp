/*
 * Checks the conversions between text and integers, floating point numbers and date-times, plus
 * the byte order of strings, against tables of inputs and expected results. The converters take
 * their decimal sign, separators and date and time patterns from settings installed through
 * SetFormatSettings, so that shared state decides what each test sees. The fixture installs
 * Russian settings before a test; tests that need others replace them before they convert
 * anything. Readers and writers are first checked apart, then chained, so that what a writer
 * produces must be accepted by the matching reader. Readers come in two forms, one returning false
 * and one throwing EConvertError, and the refusal tests run both on the same texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"

namespace core {
namespace {

// The format settings outlive a single test, so they are set afresh before each one. A test may
// therefore switch locale halfway through and leave it switched.
class Convert : public ::testing::Test {
 protected:
  void SetUp() override { SetFormatSettings(LocaleFormatSettings("ru_RU.UTF-8")); }
  // A default-constructed TFormatSettings goes back in, so tests outside this fixture don't
  // inherit the last locale used here.
  void TearDown() override { SetFormatSettings(TFormatSettings{}); }
  static void Use(const char* locale) { SetFormatSettings(LocaleFormatSettings(locale)); }
};

// Runs f and hands back the message of the EConvertError it throws. When nothing is thrown the
// result is "(no error)", so a comparison with the expected message fails and shows why. An
// exception of another type isn't caught here and fails the test through the framework.
template <typename F>
std::string ConvertErrorOf(F&& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST_F(Convert, IntToStrWritesPlainDigits) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(1000000), "1000000");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The minus is applied after the literal is read, and 2147483648 is past a 32-bit int, so the LL
  // suffix fixes the type the negation is done in.
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

TEST_F(Convert, StrToIntReadsSignedThirtyTwoBitNumbers) {
  const struct {
    const char* text;
    // The lowest value is written as -2147483647 - 1 in the table because 2147483648 does not fit
    // an int, while both operands of the subtraction do.
    int value;
  } good[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"+42", 42},
      {"-42", -42},
      {"   -7", -7},
      {"007", 7},
      {" +0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"1000000", 1000000},
  };
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST_F(Convert, StrToIntRefusesEverythingElseQuotingTheText) {
  // Leading spaces are accepted for integers, but a trailing space, an inner space or a leading
  // tab is not. 2147483648 and -2147483649 lie one past either end of the range.
  const char* bad[] = {"",    " ",           "+",           "-",
                       "42 ", "4 2",         "abc",         "12abc",
                       "1,5", "0x10",        "$10",         "\t1",
                       "+-1", "2147483648",  "-2147483649", "99999999999999999999",
                       "- 1", "\xEF\xE0\xF1"};
  for (const char* text : bad) {
    // The 123 is a marker: a refused text must leave the caller's variable as it was.
    int value = 123;
    EXPECT_FALSE(TryStrToInt(text, value)) << text;
    EXPECT_EQ(value, 123);
    // The throwing form quotes the text as given, spaces included: "42 " yields "'42 ' is not a
    // valid integer value".
    EXPECT_EQ(ConvertErrorOf([&] { StrToInt(text); }),
              std::string("'") + text + "' is not a valid integer value");
  }
}

TEST_F(Convert, StrToFloatReadsTheRegionalNotation) {
  // Unlike integers, numbers here may have spaces on both sides, and digits may be missing on one
  // side of the comma. A value too small for a double, 1e-400, reads as 0, whereas the too large
  // 1e400 is among the refused texts. The results are compared exactly, so a reading that is off
  // in the last bit fails.
  const struct {
    const char* text;
    double value;
  } good[] = {
      {"15", 15},         {"2,5", 2.5},
      {"  2,5  ", 2.5},   {"-2,5", -2.5},
      {"+3", 3},          {",5", 0.5},
      {"5,", 5},          {"1E15", 1e15},
      {"1,5e-5", 1.5e-5}, {"1e+3", 1000},
      {"-0", 0},          {"0,1", 0.1},
      {"1e-400", 0},      {"123456789012345", 123456789012345.0},
  };
  for (const auto& c : good) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
}

TEST_F(Convert, StrToFloatRefusesEverythingElseQuotingTheText) {
  const char* bad[] = {"",  " ", "2.5", "abc",    "1e",  "1,5,", "--1",   "1 000", "e5",
                       ",", "+", "1e+", "1,5 e3", "inf", "nan",  "1e400", "0x1",   "1,5x"};
  for (const char* text : bad) {
    double value = 7;
    EXPECT_FALSE(TryStrToFloat(text, value)) << text;
    EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(text); }),
              std::string("'") + text + "' is not a valid floating point value");
  }
}

TEST_F(Convert, StrToFloatFollowsThePointUnderEnglishSettings) {
  Use("en_US");
  EXPECT_EQ(StrToFloat("2.5"), 2.5);
  EXPECT_EQ(StrToFloat(" -1.5E-5 "), -1.5e-5);
  double value;
  EXPECT_FALSE(TryStrToFloat("2,5", value));
}

TEST_F(Convert, FloatToStrWritesTheGeneralFormatWithFifteenDigits) {
  // Rounding to fifteen significant digits comes before the choice of notation. 0.1 + 0.2 is
  // slightly above 0.3 and comes out as 0,3; 999999999999999.9 rounds up to 1 followed by fifteen
  // zeros, which needs sixteen digits, and so turns into 1E15. 123456789012345 still fits and
  // stays plain. On the small side 0.0001 stays plain and 1.5e-5 takes an exponent. Negative zero
  // loses its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {15, "15"},
      {2.5, "2,5"},
      {10.0 / 3, "3,33333333333333"},
      {11.0 / 3, "3,66666666666667"},
      {-2.5, "-2,5"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {0.1 + 0.2, "0,3"},
      {1e15, "1E15"},
      {1.5e-5, "1,5E-5"},
      {-1.5e-5, "-1,5E-5"},
      {0.0001, "0,0001"},
      {0.00012345, "0,00012345"},
      {123456789012345, "123456789012345"},
      {999999999999999.9, "1E15"},
      {1234567890123456, "1,23456789012346E15"},
      {1e100, "1E100"},
      {1.25e-10, "1,25E-10"},
      {5e-324, "4,94065645841247E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  Use("en_US");
  EXPECT_EQ(FloatToStr(2.5), "2.5");
  EXPECT_EQ(FloatToStr(1.5e-5), "1.5E-5");
}

TEST_F(Convert, FloatTextsReadBackToTheSameValue) {
  for (const char* locale : {"ru_RU", "en_US"}) {
    Use(locale);
    // These values have at most fifteen significant digits, so writing loses nothing and the
    // comparison can be exact.
    for (double x : {15.0, 2.5, -2.5, 1e15, 1.5e-5, 123.456, 0.0001, 1e-300, 6.02214076e23}) {
      EXPECT_EQ(StrToFloat(FloatToStr(x)), x) << locale << " " << x;
    }
    const double third = 10.0 / 3;
    // 10/3 is cut to 3.33333333333333, about 3.3e-15 short of the double, so equality can't hold
    // and a tolerance of 1e-14 is used.
    EXPECT_NEAR(StrToFloat(FloatToStr(third)), third, 1e-14);
  }
}

// Parts of the time left out are zero, so At(2015, 6, 19) is midnight at the start of that day.
// Expected values are built from numbers this way and don't depend on the text readers being
// tested.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

TEST_F(Convert, DateTimeToStrUnderRussianSettings) {
  // Milliseconds are dropped, not rounded: 23:59:59.999 stays 23:59:59 and does not reach the next
  // day. Whether to write the time is decided on whole seconds too, so 0:00:00.554 gives the date
  // alone while 0:00:01 gives a time.
  const struct {
    TDateTime value;
    const char* text;
  } cases[] = {
      {At(2015, 6, 19, 15, 44, 26), "19.06.2015 15:44:26"},
      {At(2015, 6, 19, 15, 44, 26, 554), "19.06.2015 15:44:26"},
      {At(2015, 6, 19, 9, 5, 3), "19.06.2015 9:05:03"},
      {At(2015, 6, 19), "19.06.2015"},
      {At(2015, 6, 19, 0, 0, 0, 554), "19.06.2015"},
      {At(2015, 6, 19, 0, 0, 1), "19.06.2015 0:00:01"},
      {At(2015, 6, 19, 23, 59, 59, 999), "19.06.2015 23:59:59"},
      {At(1, 1, 1), "01.01.0001"},
      {At(9999, 12, 31, 23, 59, 59), "31.12.9999 23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeToStr(c.value), c.text);
}

TEST_F(Convert, DateTimeToStrUnderOtherSettings) {
  const struct {
    const char* locale;
    TDateTime value;
    const char* text;
  } cases[] = {
      {"en_US", At(2015, 6, 19, 15, 44, 26), "6/19/2015 3:44:26 PM"},
      {"en_US", At(2015, 6, 19, 9, 5, 3), "6/19/2015 9:05:03 AM"},
      {"en_US", At(2015, 6, 19, 0, 30, 0), "6/19/2015 12:30:00 AM"},
      {"en_US", At(2015, 6, 19, 12, 0, 0), "6/19/2015 12:00:00 PM"},
      {"en_US", At(2015, 12, 1), "12/1/2015"},
      {"en_GB", At(2015, 6, 19, 9, 5, 3), "19/06/2015 09:05:03"},
      {"de_DE", At(2015, 6, 19, 9, 5, 3), "19.06.2015 09:05:03"},
  };
  for (const auto& c : cases) {
    Use(c.locale);
    EXPECT_EQ(DateTimeToStr(c.value), c.text) << c.locale;
  }
}

// The whole value, as a screen reader is told it: the same text, with the time at midnight too.
TEST_F(Convert, DateAndTimeToStrWritesTheTimeAtMidnightToo) {
  const struct {
    const char* locale;
    TDateTime value;
    const char* text;
  } cases[] = {
      {"ru_RU", At(2015, 6, 19, 14, 5, 9, 554), "19.06.2015 14:05:09"},
      {"ru_RU", At(2015, 6, 19), "19.06.2015 0:00:00"},
      {"en_US", At(2015, 6, 19, 14, 5, 9), "6/19/2015 2:05:09 PM"},
      {"en_US", At(2015, 6, 19), "6/19/2015 12:00:00 AM"},
  };
  for (const auto& c : cases) {
    Use(c.locale);
    EXPECT_EQ(DateAndTimeToStr(c.value), c.text) << c.locale;
    // At midnight the two writers differ by design, as DateTimeToStr leaves the time out; for
    // other values they must agree.
    if (c.value != DateOf(c.value)) {
      EXPECT_EQ(DateAndTimeToStr(c.value), DateTimeToStr(c.value));
    }
  }
}

// No locale has such patterns, but the settings are the user's: a run of separators of any
// length is cut where a run of the same characters written literally is, and never overruns.
TEST_F(Convert, DateTimeToStrCutsLongSeparatorRunsAsItCutsLiteralRuns) {
  const TDateTime value = At(2015, 6, 19, 15, 44, 26);
  TFormatSettings s = LocaleFormatSettings("ru_RU.UTF-8");
  // Each call overwrites the same four fields of s before installing it, so no pattern or
  // separator carries over from the call before.
  const auto text = [&](const std::string& date, char dateSeparator, const std::string& time,
                        char timeSeparator) {
    s.ShortDateFormat = date;
    s.DateSeparator = dateSeparator;
    s.LongTimeFormat = time;
    s.TimeSeparator = timeSeparator;
    SetFormatSettings(s);
    return DateTimeToStr(value);
  };
  const std::string dates = text(std::string(400, '/'), '.', "H:mm", ':');
  // The expected text comes from a pattern of literal dots with '-' as the separator, so its dots
  // can't stem from DateSeparator. Equal results mean that both kinds of run are cut at the same
  // length.
  EXPECT_EQ(dates, text(std::string(400, '.'), '-', "H:mm", ':'));
  EXPECT_EQ(dates.substr(0, 3), "...");
  EXPECT_LT(dates.size(), 400u);
  const std::string dated = text("dd" + std::string(400, '/') + "yyyy", '.', "H:mm", ':');
  EXPECT_EQ(dated, text("dd" + std::string(400, '.') + "yyyy", '-', "H:mm", ':'));
  EXPECT_EQ(dated.substr(0, 4), "19..");
  const std::string times = text("dd.MM.yyyy", '.', "H" + std::string(400, ':') + "mm", '-');
  EXPECT_EQ(times, text("dd.MM.yyyy", '.', "H" + std::string(400, '-') + "mm", ':'));
  // Fourteen characters cover the date, the space, the hour and the first separator, which shows
  // that the hour survives in front of the cut run.
  EXPECT_EQ(times.substr(0, 14), "19.06.2015 15-");
  EXPECT_LT(times.size(), 400u);
}

TEST_F(Convert, DateTimeToStrPutsTheMarkerFirstWhereTheSettingsSaySo) {
  TFormatSettings s = LocaleFormatSettings("en_US");
  s.LongTimeFormat = "tt h:mm:ss";
  SetFormatSettings(s);
  EXPECT_EQ(DateTimeToStr(At(2015, 6, 19, 15, 44, 26)), "6/19/2015 PM 3:44:26");
  // The reader has to follow the same pattern as the writer, with the marker ahead of the hour.
  EXPECT_EQ(StrToDateTime("6/19/2015 PM 3:44:26"), At(2015, 6, 19, 15, 44, 26));
}

TEST_F(Convert, StrToDateTimeReadsDatesAndTimesUnderRussianSettings) {
  // One-digit fields, missing seconds (taken as zero) and extra spaces around or between date and
  // time are accepted.
  const struct {
    const char* text;
    TDateTime value;
  } good[] = {
      {"19.06.2015 15:44:26", At(2015, 6, 19, 15, 44, 26)},
      {"19.06.2015", At(2015, 6, 19)},
      {"19.06.2015 9:05:03", At(2015, 6, 19, 9, 5, 3)},
      {"19.06.2015 09:05:03", At(2015, 6, 19, 9, 5, 3)},
      {"19.6.2015 9:05", At(2015, 6, 19, 9, 5, 0)},
      {"1.1.2015 9:5:3", At(2015, 1, 1, 9, 5, 3)},
      {" 19.06.2015  15:44:26 ", At(2015, 6, 19, 15, 44, 26)},
      {"19.06.2015 0:00:00", At(2015, 6, 19)},
      {"29.02.2016", At(2016, 2, 29)},
      {"31.12.9999 23:59:59", At(9999, 12, 31, 23, 59, 59)},
  };
  for (const auto& c : good) EXPECT_EQ(StrToDateTime(c.text), c.value) << c.text;
}

TEST_F(Convert, StrToDateTimeRefusesImpossibleAndMalformedTexts) {
  // A date is required, its year needs four digits here, and a time needs at least hour and
  // minute: "15" and "15:" after the date are both refused. A PM marker is refused as well, since
  // the Russian pattern has none.
  const char* bad[] = {"",
                       "abc",
                       "31.02.2015",
                       "29.02.2015",
                       "00.06.2015",
                       "19.13.2015",
                       "19.06.2015 25:00:00",
                       "19.06.2015 24:00:00",
                       "19.06.2015 12:60",
                       "19.06.2015 12:00:60",
                       "19.06.15",
                       "19.06",
                       "19.06.2015x",
                       "19.06.2015 15",
                       "19.06.2015 15:",
                       "19.06.201515:44:26",
                       "19.06.2015 15:44:26.554",
                       "19.06.2015 15:44:26 PM",
                       "2015-06-19",
                       "19/06/2015",
                       "15:44:26",
                       "19.06.2015 15:44:26 x"};
  for (const char* text : bad) {
    // As with integers, the marker value 77 must survive a refusal.
    TDateTime value{77};
    EXPECT_FALSE(TryStrToDateTime(text, value)) << text;
    EXPECT_EQ(value.Ms, 77);
    EXPECT_EQ(ConvertErrorOf([&] { StrToDateTime(text); }),
              std::string("'") + text + "' is not a valid date and time");
  }
}

TEST_F(Convert, StrToDateTimeUnderAmericanSettings) {
  Use("en_US");
  EXPECT_EQ(StrToDateTime("6/19/2015 3:44:26 PM"), At(2015, 6, 19, 15, 44, 26));
  EXPECT_EQ(StrToDateTime("6/19/2015 3:44:26 pm"), At(2015, 6, 19, 15, 44, 26));
  EXPECT_EQ(StrToDateTime("6/19/2015 12:00:00 AM"), At(2015, 6, 19));
  EXPECT_EQ(StrToDateTime("6/19/2015 12:30 PM"), At(2015, 6, 19, 12, 30, 0));
  // Without a marker the hour is read on the 24-hour clock. With one it must lie in 1 to 12, so
  // 13:00 PM and 0:10 AM are refused below.
  EXPECT_EQ(StrToDateTime("6/19/2015 15:44:26"), At(2015, 6, 19, 15, 44, 26));
  EXPECT_EQ(StrToDateTime("06/19/2015"), At(2015, 6, 19));
  for (const char* text : {"19/6/2015", "6/19/2015 13:00 PM", "6/19/2015 0:10 AM", "19.06.2015"}) {
    TDateTime value;
    EXPECT_FALSE(TryStrToDateTime(text, value)) << text;
  }
}

TEST_F(Convert, EveryWriterOutputReadsBack) {
  // Whole seconds are used because the writer drops milliseconds. The hours 0 and 12 are included
  // for the locales with a 12-hour clock, where both are written as 12 and the marker alone tells
  // them apart.
  const TDateTime values[] = {
      At(2015, 6, 19, 15, 44, 26), At(2015, 6, 19, 9, 5, 3),  At(2015, 6, 19),
      At(2015, 6, 19, 0, 0, 1),    At(2015, 6, 19, 12, 0, 0), At(2015, 6, 19, 23, 59, 59),
      At(2016, 2, 29, 0, 30, 0),   At(1, 1, 1, 1, 1, 1),      At(9999, 12, 31, 12, 59, 59)};
  for (const char* locale :
       {"ru_RU", "en_US", "en_GB", "de_DE", "fr_FR", "pl_PL", "uk_UA", "el_GR", "ko_KR", "C"}) {
    Use(locale);
    for (const TDateTime& t : values) {
      const std::string text = DateTimeToStr(t);
      TDateTime back;
      // A failed read ends the test here, since back holds a result only after a successful one.
      ASSERT_TRUE(TryStrToDateTime(text, back)) << locale << ": " << text;
      EXPECT_EQ(back, t) << locale << ": " << text;
    }
  }
}

// Dates with two-digit day and month and four-digit year are read at fixed places, with their
// own calendar arithmetic: every such text gives what the calendar functions give for its
// numbers, or is refused where they refuse them, under each order of the fields.
TEST_F(Convert, FixedPlaceDatesAgreeWithTheCalendar) {
  enum Order { DayMonthYear, MonthDayYear, YearMonthDay };
  const struct {
    const char* pattern;
    char separator;
    Order order;
  } patterns[] = {
      {"dd.MM.yyyy", '.', DayMonthYear},
      {"MM/dd/yyyy", '/', MonthDayYear},
      {"yyyy-MM-dd", '-', YearMonthDay},
  };
  // Pads with zeros on the left: digits(5, 2) is "05" and digits(99, 4) is "0099". The max keeps
  // the count from going negative, which would become a huge length when converted to size_t.
  const auto digits = [](int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(width - static_cast<int>(text.size()), 0)),
                       '0') +
           text;
  };
  // The years cover the leap rule: 1900 and 2100 are divisible by 100 but not by 400 and have no
  // 29 February, while 400, 1600 and 2000 do. With days up to 99 and months from 0 to 13,
  // impossible dates are tried along with real ones.
  const int years[] = {0, 1, 4, 99, 100, 400, 1600, 1900, 2000, 2015, 2016, 2100, 9999};
  const int days[] = {0, 1, 9, 10, 28, 29, 30, 31, 32, 99};
  const struct {
    const char* text;
    int hour, minute, second;
  } times[] = {{"", 0, 0, 0},
               {" 0:00", 0, 0, 0},
               {" 9:05", 9, 5, 0},
               {" 09:05:03", 9, 5, 3},
               {" 23:59:59", 23, 59, 59},
               {" 24:00:00", 24, 0, 0},
               {" 12:60", 12, 60, 0},
               {" 12:00:60", 12, 0, 60},
               {" 7:5:9", 7, 5, 9},
               {" 15:44:26", 15, 44, 26}};
  for (const auto& p : patterns) {
    TFormatSettings s;
    s.ShortDateFormat = p.pattern;
    s.DateSeparator = p.separator;
    SetFormatSettings(s);
    for (const int year : years)
      for (int month = 0; month <= 13; ++month)
        for (const int day : days)
          for (const auto& t : times) {
            const std::string d = digits(day, 2), m = digits(month, 2), y = digits(year, 4);
            const std::string sep(1, p.separator);
            const std::string date = p.order == DayMonthYear   ? d + sep + m + sep + y
                                     : p.order == MonthDayYear ? m + sep + d + sep + y
                                                               : y + sep + m + sep + d;
            const std::string text = date + t.text;
            const bool valid =
                IsValidDate(year, month, day) && IsValidTime(t.hour, t.minute, t.second, 0);
            TDateTime value{77};
            ASSERT_EQ(TryStrToDateTime(text, value), valid) << p.pattern << ": " << text;
            // EncodeDateTime is evaluated only for valid numbers, as the conditional operator
            // skips the other branch; for the rest, value must still be 77.
            EXPECT_EQ(value, valid ? EncodeDateTime(year, month, day, t.hour, t.minute, t.second, 0)
                                   : TDateTime{77})
                << p.pattern << ": " << text;
          }
  }
  // Texts that only look fixed go the general way, which reads them in its own manner.
  SetFormatSettings(LocaleFormatSettings("ru_RU.UTF-8"));
  EXPECT_EQ(StrToDateTime("19.06.2015 "), At(2015, 6, 19));
  EXPECT_EQ(StrToDateTime("19.06.2015  9:05"), At(2015, 6, 19, 9, 5, 0));
  EXPECT_EQ(StrToDateTime("19.06.2015 9:05 "), At(2015, 6, 19, 9, 5, 0));
  TDateTime value;
  // An hour without minutes, a three-digit hour and three-digit seconds are refused by the general
  // way too.
  EXPECT_FALSE(TryStrToDateTime("19.06.2015 9", value));
  EXPECT_FALSE(TryStrToDateTime("19.06.2015 123:00", value));
  EXPECT_FALSE(TryStrToDateTime("19.06.2015 9:05:031", value));
}

TEST_F(Convert, OneSecondBeforeMidnightIsBeforeMidnight) {
  const TDateTime before = StrToDateTime("18.06.2015 23:59:59");
  const TDateTime midnight = StrToDateTime("19.06.2015");
  EXPECT_LT(before, midnight);
  EXPECT_EQ(midnight.Ms - before.Ms, 1000);
  // Even the last millisecond of a day must sort before the next midnight, although its text shows
  // only 23:59:59.
  EXPECT_LT(At(2015, 6, 18, 23, 59, 59, 999), midnight);
  EXPECT_EQ(StrToDateTime("19.06.2015 0:00:00"), midnight);
  EXPECT_LT(midnight, StrToDateTime("19.06.2015 0:00:01"));
  EXPECT_EQ(DateTimeToStr(midnight), "19.06.2015");
  EXPECT_EQ(DateTimeToStr(before), "18.06.2015 23:59:59");
}

TEST_F(Convert, CompareStrOrdersUnsignedBytes) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"", "a", -1},
      {"a", "ab", -1},
      {"ab", "a", 1},
      {"abc", "abc", 0},
      {"B", "a", -1},              // capital letters first
      {"\xC0", "\xE0", -1},        // А before а
      {"\xA8", "\xC0", -1},        // Ё before А
      {"\xB8", "\xC0", -1},        // ё before А
      {"z", "\xC0", -1},           // Latin before Cyrillic
      {"9:05:03", "15:44:26", 1},  // text order, not time order
      {"01.07.2015", "19.06.2015", -1},
  };
  for (const auto& c : cases) {
    const int r = CompareStr(c.a, c.b);
    // Only the sign of the result is compared, so CompareStr may return any negative or positive
    // number. Bytes from 0x80 up must count as large: taken as signed, "\xC0" would be negative
    // and sort before "z".
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  // The explicit length keeps the zero byte and what follows it. A comparison that stopped at the
  // zero would call the two strings equal.
  const std::string zero("a\0b", 3), zeroLonger("a\0c", 3);
  EXPECT_LT(CompareStr(zero, zeroLonger), 0);
}

}  // namespace
}  // namespace core
