// The summary the dialog shows: the period it counts, the average of the counted durations
// in the regional settings, the rentals of the chosen type, and the failures of the scan.
#include "app/SummariesFixture.h"

namespace summaries_test {
namespace {

// --- the period ---

// One rental at each edge of the period: the second before its start, its start, the start of
// today (the upper end), the second after that and tomorrow. Only the two inside count, with
// durations 1 and 3, so a right period gives "2" and a start one day off gives "3" or more.
TEST_F(Summaries, ThePeriodRunsFromTheLatestMondayOrFirstOfMonthOrYearToTheStartOfToday) {
  struct Case {
    Day today;
    int period;  // 0 week, 1 month, 2 year
    Day start;
    const char* what;
  } cases[] = {
      {{2015, 6, 17}, 0, {2015, 6, 15}, "a Wednesday: the Monday before (Sunday 23:59:59 out)"},
      {{2015, 6, 15}, 0, {2015, 6, 15}, "a Monday: today"},
      {{2015, 6, 21}, 0, {2015, 6, 15}, "a Sunday: six days back"},
      {{2015, 7, 1}, 0, {2015, 6, 29}, "a week across a month"},
      {{2016, 1, 1}, 0, {2015, 12, 28}, "a week across a year"},
      {{2016, 3, 1}, 0, {2016, 2, 29}, "a week back to 29 February"},
      {{2015, 6, 17}, 1, {2015, 6, 1}, "the 17th: the 1st of the month"},
      {{2015, 6, 1}, 1, {2015, 6, 1}, "the 1st of a month: today"},
      {{2016, 2, 29}, 1, {2016, 2, 1}, "29 February"},
      {{2016, 12, 31}, 1, {2016, 12, 1}, "31 December, month"},
      {{2015, 6, 17}, 2, {2015, 1, 1}, "mid-year: 1 January"},
      {{2015, 1, 1}, 2, {2015, 1, 1}, "1 January: today"},
      {{2016, 3, 1}, 2, {2016, 1, 1}, "1 March of a leap year"},
      {{2016, 12, 31}, 2, {2016, 1, 1}, "31 December of a leap year: 366 days"},
  };
  const std::string skis = Ansi(u"Лыжи");
  // Where the period starts today, as on Monday 15 June 2015, the start and today are the same
  // instant. Both the "1" and the "3" row then carry one stamp, and both must count for (1 + 3) /
  // 2 = 2. So the two ends are inclusive even when they coincide. A single 1000 let in would give
  // 1004 / 3, far from "2".
  for (const Case& c : cases) {
    core::testing::SetToday(c.today.y, c.today.m, c.today.d);
    // Ms is in milliseconds, so taking 1000 from the start below gives the last second outside the
    // period.
    const core::TDateTime start = At(c.start), today = At(c.today);
    SetRentals({
        {Stamp(core::TDateTime{start.Ms - 1000}), "1000", skis},  // 23:59:59 the day before
        {Stamp(start), "1", skis},
        {Stamp(today), "3", skis},
        {Stamp(c.today, 0, 0, 1), "1000", skis},
        {Stamp(c.today, 23, 59, 59), "1000", skis},
        {Stamp(core::IncDay(today, 1)), "1000", skis},
    });
    EXPECT_EQ(Summary(c.period, skis), "2") << c.what;
  }
  // The errors pile up over all the cases, so this one check after the loop covers every summary
  // above.
  EXPECT_TRUE(errors.empty());
}

// Both presses happen in one open dialog, so a date remembered from its opening would show "10"
// twice. On 24 June the latest Monday is the 22nd: the row of 15 June drops out and that of 22
// June comes in. The test picks no period, and the pair "10", "20" fits only the week; a month
// from 1 June would give 15 at the second press.
TEST_F(Summaries, EachPressTakesTodayAfresh) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{Stamp(Day{2015, 6, 15}, 9), "10", skis}, {Stamp(Day{2015, 6, 22}, 9), "20", skis}});
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    core::testing::SetToday(2015, 6, 24);  // the next week
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "20"}));
}

// --- the result ---

TEST_F(Summaries, TheAverageOfTheCountedDurationsInTheGeneralFormat) {
  // Durations are given as the text stored in the table, so each case covers reading as well as
  // formatting. For example " 1e1 " reads as 10 and "+2" as 2, giving 12 / 2 = 6. 1E15 has 16
  // digits before the separator, one more than the 15 significant digits shown.
  struct Case {
    std::vector<const char*> durations;
    const char* shown;
  } cases[] = {
      {{"10", "20"}, "15"},                   // a whole average: no separator
      {{"2", "3"}, "2,5"},                    // the regional decimal separator
      {{"3", "3", "4"}, "3,33333333333333"},  // 15 significant digits
      {{"7"}, "7"},                           // a single rental
      {{"2,5", "3,5"}, "3"},                  // durations read as floating point
      {{" 1e1 ", "+2"}, "6"},                 // exponent, sign, blanks around
      {{"1E15", "1E15"}, "1E15"},             // large: exponent form
      {{"0,00001", "0,00002"}, "1,5E-5"},     // small: exponent form
  };
  const std::string skis = Ansi(u"Лыжи");
  for (const Case& c : cases) {
    std::vector<Rental> rentals;
    // All rows of a case share one moment in March, which the year asked for below takes in, so
    // that only the durations decide the result.
    for (const char* d : c.durations) rentals.push_back({Stamp(Day{2015, 3, 8}, 12, 30), d, skis});
    SetRentals(rentals);
    EXPECT_EQ(Summary(2, skis), c.shown) << c.shown;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, TheResultLabelSizesItselfToTheResult) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{Stamp(Day{2015, 6, 16}), "3", skis},
              {Stamp(Day{2015, 6, 16}), "3", skis},
              {Stamp(Day{2015, 6, 16}), "4", skis}});
  Open([&](TAverageDialog* d) {
    // The width has to be taken before the press, while the short opening caption is still there.
    // Growing alone could leave the label too wide, so its size is also compared with its size
    // hint.
    const int before = d->LbResult->width();
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    EXPECT_EQ(d->LbResult->Caption(), "3,33333333333333");
    EXPECT_GT(d->LbResult->width(), before);
    EXPECT_EQ(d->LbResult->size(), d->LbResult->sizeHint());
  });
}

TEST_F(Summaries, TheResultFollowsTheRegionalSettings) {
  // The settings change before the types and rentals are written, so everything that follows runs
  // under the new ones.
  core::SetFormatSettings(core::LocaleFormatSettings("en_US"));  // code page 1252 too
  // Code page 1252 has no Cyrillic letters, hence a Latin type name here.
  const std::string skis = "Skis";
  WriteTypes({skis});
  SetRentals({{Stamp(Day{2015, 6, 16}, 15, 44, 26), "2", skis},
              {Stamp(Day{2015, 6, 15}, 23, 5), "3", skis}});
  EXPECT_EQ(Summary(0, skis), "2.5");
  SetRentals({{Stamp(Day{2015, 6, 16}), "2.5", skis}, {Stamp(Day{2015, 6, 15}), "3.5", skis}});
  EXPECT_EQ(Summary(0, skis), "3");
  EXPECT_TRUE(errors.empty());

  // The comma that separated decimals in the earlier test is no number under these settings. The
  // only row fails, nothing is counted and one error is reported. The check for no errors has to
  // stay above this step.
  SetRentals({{Stamp(Day{2015, 6, 16}), "2,5", skis}});
  EXPECT_EQ(Summary(0, skis), "0");
  EXPECT_EQ(errors, std::vector<std::string>{"'2,5' is not a valid floating point value."});
}

// The rows of 1000 differ from the chosen name by case, by a blank after or before it, by being
// another name or by being empty. Matching rows stand first and last, so the scan must go on past
// the others to reach (10 + 20) / 2 = 15.
TEST_F(Summaries, OnlyRentalsOfExactlyTheChosenTypeCount) {
  const std::string when = Stamp(Day{2015, 6, 16}, 10);
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{when, "10", skis},
              {when, "1000", Ansi(u"лыжи")},
              {when, "1000", skis + " "},
              {when, "1000", " " + skis},
              {when, "1000", Ansi(u"Коньки")},
              {when, "1000", ""},
              {when, "20", skis}});
  EXPECT_EQ(Summary(0, skis), "15");
}

// An empty choice is compared like any other name and does not mean all types: 4 and 6 give 5,
// while the type of one blank is not empty and stays out. With no match at all the result is "0"
// and no error.
TEST_F(Summaries, WithNoTypeChosenOnlyRentalsWithAnEmptyTypeCount) {
  const std::string when = Stamp(Day{2015, 6, 16}, 10);
  SetRentals(
      {{when, "4", ""}, {when, "1000", Ansi(u"Лыжи")}, {when, "1000", " "}, {when, "6", ""}});
  EXPECT_EQ(Summary(0, ""), "5");
  SetRentals({{when, "1000", Ansi(u"Лыжи")}, {when, "1000", Ansi(u"Коньки")}});
  EXPECT_EQ(Summary(0, ""), "0");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, AnEmptyTableLeavesTheCaptionButRowsCountedNoneOfShowZero) {
  const std::string skis = Ansi(u"Лыжи");
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    // The "0" after the first press could be the opening caption or a written result. With "15"
    // planted, the second press shows that an empty table writes nothing.
    d->LbResult->SetCaption("15");  // as an earlier press might have left it
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    SetRentals({{Stamp(Day{2015, 5, 31}), "10", skis}});  // before the week
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "15", "0"}));
  EXPECT_TRUE(errors.empty());
}

// --- failures ---

TEST_F(Summaries, ABadDateInTheFirstRowFailsEveryPressAndLeavesTheCaption) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{"32.06.2015", "10", skis}, {Stamp(Day{2015, 6, 16}), "20", skis}});
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    // "7" differs both from "0" and from the 20 of the good second row, so it shows that the scan
    // stopped at the first row without writing a result.
    d->LbResult->SetCaption("7");
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->CmbType->Text(), skis);  // the choices stay
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "7"}));
  // One message for each press: the failure neither closes the dialog nor silences the next
  // attempt.
  EXPECT_EQ(errors, (std::vector<std::string>{"'32.06.2015' is not a valid date and time.",
                                              "'32.06.2015' is not a valid date and time."}));
}

// The scan ends at the failing row but still shows what it has so far. In the first case that is
// (10 + 20) / 2 = 15; going on to the last row would give 1030 / 3. A bad date in a later row acts
// just as a bad duration does.
TEST_F(Summaries, AFailureInALaterRowLeavesTheResultOverTheRowsBeforeIt) {
  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);
  struct Case {
    std::vector<Rental> rentals;
    const char* shown;
    const char* error;
  } cases[] = {
      {{{when, "10", skis}, {when, "20", skis}, {when, "abc", skis}, {when, "1000", skis}},
       "15",
       "'abc' is not a valid floating point value."},
      {{{when, "10", skis}, {when, "", skis}}, "10", "'' is not a valid floating point value."},
      {{{when, "10", skis}, {when, "20", skis}, {"16.06.2015 25:00", "1000", skis}},
       "15",
       "'16.06.2015 25:00' is not a valid date and time."},
      // Rows examined but none counted: "0" replaces the earlier caption.
      {{{Stamp(Day{2015, 6, 1}), "10", skis}, {when, "10", ""}, {"", "10", skis}},
       "0",
       "'' is not a valid date and time."},
  };
  for (const Case& c : cases) {
    SetRentals(c.rentals);
    // Each case expects exactly one message, so those of the case before must go first.
    errors.clear();
    std::string shown;
    Open([&](TAverageDialog* d) {
      ChooseType(d, skis);
      // "99" is the result of none of the cases, so a caption left untouched cannot pass for a
      // right one.
      d->LbResult->SetCaption("99");
      QTest::mouseClick(d->BtnShow, Qt::LeftButton);
      shown = d->LbResult->Caption();
    });
    EXPECT_EQ(shown, c.shown) << c.error;
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
  }
}

// A duration is converted only once its row's date and type have matched, so unreadable text in a
// skipped row does no harm. Here the bad ones lie a second before Monday 15 June, after the start
// of the 17th, or under another or an empty type. That leaves 10 and 20, so 15.
TEST_F(Summaries, ABadDurationOutsideThePeriodOrOfAnotherTypeIsNoError) {
  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);
  SetRentals({{Stamp(Day{2015, 6, 14}, 23, 59, 59), "abc", skis},
              {when, "10", skis},
              {when, "abc", Ansi(u"Коньки")},
              {when, "", ""},
              {Stamp(Day{2015, 6, 17}, 0, 0, 1), "abc", skis},
              {Stamp(Day{2015, 6, 18}), "x", skis},
              {when, "20", skis}});
  EXPECT_EQ(Summary(0, skis), "15");
  EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace summaries_test
