// The summaries' scan split into a forced number of parts, as a large table is split over the
// cores: the outcome and the failure shown are those of one pass over the rows.
#include "app/SummariesFixture.h"

namespace summaries_test {
namespace {

// --- the scan in parts ---

// The scan split into a forced number of parts, as a large table is split over the cores: the
// outcome must be that of one pass over the rows, whatever the split.
class SummariesInParts : public Summaries {
 protected:
  struct Press {
    std::string shown;
    std::vector<std::string> errors;
    bool operator==(const Press&) const = default;
  };

  // Opens the dialog on the rentals, chooses the month and skis, and presses the button once
  // for each part count, the caption set to "99" before each press.
  std::vector<Press> PressWithParts(const std::vector<Rental>& rentals,
                                    const std::vector<int>& partCounts) {
    SetRentals(rentals);
    std::vector<Press> presses;
    Open([&](TAverageDialog* d) {
      Choose(d->CmbTime, 1);
      ChooseType(d, Ansi(u"Лыжи"));
      for (const int parts : partCounts) {
        core::testing::SetParts(parts);
        errors.clear();
        d->LbResult->SetCaption("99");
        QTest::mouseClick(d->BtnShow, Qt::LeftButton);
        presses.push_back({d->LbResult->Caption(), errors});
      }
      core::testing::SetParts(0);
    });
    return presses;
  }

  // One part, several, one part a row, more parts than rows.
  static std::vector<int> PartCounts(std::size_t rows) {
    const int n = static_cast<int>(rows);
    return {1, 2, 3, 4, 5, 7, 16, n, n + 5};
  }

  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);  // inside this month, today the 17th
};

TEST_F(SummariesInParts, TheAverageIsThatOfAddingTheCountedRowsInRowOrder) {
  // Durations whose sum depends on the order of adding (1 is lost beside 1E16): added in row
  // order they give 8 over 15 rentals; summed part by part and then together, 4, 6 or 10 for
  // some splits. Rows that do not count, with texts that would not convert, lie among them,
  // so that part boundaries fall on both kinds.
  const std::string other = Ansi(u"Коньки");
  const std::vector<Rental> rentals = {
      {when, "1E16", skis},
      {when, "1", skis},
      {when, "abc", other},
      {Stamp(Day{2015, 6, 1}), "1", skis},  // the period's first instant
      {when, "-1E16", skis},
      {Stamp(Day{2015, 5, 31}, 23, 59, 59), "x", skis},  // just before the period
      {when, "1", skis},
      {when, "2,5", skis},
      {Stamp(Day{2015, 6, 17}, 0, 0, 1), "abc", skis},  // just after it
      {when, "1E16", skis},
      {when, "", ""},
      {when, "-1", skis},
      {when, "-1E16", skis},
      {when, "3", skis},
      {Stamp(Day{2015, 6, 18}), "1000", skis},  // tomorrow
      {when, "1", skis},
      {when, "1E16", skis},
      {when, "1", skis},
      {Stamp(Day{2015, 6, 17}), "1", skis},  // the upper end, today 00:00:00
      {when, "-1E16", skis},
  };
  const std::vector<int> partCounts = PartCounts(rentals.size());
  const std::vector<Press> presses = PressWithParts(rentals, partCounts);
  ASSERT_EQ(presses.size(), partCounts.size());
  for (std::size_t i = 0; i < presses.size(); ++i)
    EXPECT_EQ(presses[i], (Press{"0,533333333333333", {}})) << partCounts[i] << " parts";
}

TEST_F(SummariesInParts, AnEmptyTableInManyPartsLeavesTheCaption) {
  for (const Press& press : PressWithParts({}, {1, 2, 16})) EXPECT_EQ(press, (Press{"99", {}}));
}

// Several parts fail: the failure shown is that of the lowest bad row, a bad date in any row or
// a bad duration in a counted row, with the caption of the rows before it ("99", the caption
// before the press, when it is the first row).
TEST_F(SummariesInParts, TheLowestBadRowFailsWithTheResultOfTheRowsBeforeIt) {
  const std::string other = Ansi(u"Коньки");
  const std::string before = Stamp(Day{2015, 5, 31}, 12);
  struct Case {
    std::vector<Rental> rentals;
    const char* shown;
    const char* error;
  } cases[] = {
      // A bad duration, then a bad date and another bad duration further on. Before it, 1E16,
      // 1 and -1E16 in row order give 0, then 2: 0,5.
      {{{when, "1E16", skis},
        {when, "1", skis},
        {when, "-1E16", skis},
        {when, "2", skis},
        {when, "abc", skis},
        {when, "5", skis},
        {"32.06.2015", "7", skis},
        {when, "7", skis},
        {when, "x", skis}},
       "0,5",
       "'abc' is not a valid floating point value."},
      // A bad date, then bad durations of counted rows and another bad date.
      {{{when, "3", skis},
        {when, "1", skis},
        {"17.06.2015 24:00", "1", skis},
        {when, "abc", skis},
        {when, "4", skis},
        {"", "1", skis},
        {when, "x", skis}},
       "2",
       "'17.06.2015 24:00' is not a valid date and time."},
      // Bad durations that are never read (another type, outside the period) before the bad
      // date; a bad duration of a counted row after it.
      {{{when, "4", skis},
        {when, "abc", other},
        {before, "abc", skis},
        {when, "6", skis},
        {when, "x", ""},
        {"", "1", skis},
        {when, "zzz", skis},
        {"1.1.1", "1", skis}},
       "5",
       "'' is not a valid date and time."},
      // The first row fails, and later ones too: the caption stays.
      {{{when, "1,5,", skis}, {when, "2", skis}, {"x", "2", skis}, {when, "y", skis}},
       "99",
       "'1,5,' is not a valid floating point value."},
      {{{"16.06.15", "1", skis}, {when, "2", skis}, {when, "bad", skis}, {"x", "2", skis}},
       "99",
       "'16.06.15' is not a valid date and time."},
      // Rows examined but none counted before the bad row: "0".
      {{{before, "1", skis},
        {when, "1", other},
        {when, "2", ""},
        {"00.06.2015", "1", skis},
        {when, "x", skis}},
       "0",
       "'00.06.2015' is not a valid date and time."},
      // The last row is the bad one.
      {{{when, "1", skis},
        {when, "2", skis},
        {when, "3", skis},
        {when, "4", skis},
        {when, "5", skis},
        {when, "6", skis},
        {when, "-", skis}},
       "3,5",
       "'-' is not a valid floating point value."},
  };
  for (const Case& c : cases) {
    const std::vector<int> partCounts = PartCounts(c.rentals.size());
    const std::vector<Press> presses = PressWithParts(c.rentals, partCounts);
    ASSERT_EQ(presses.size(), partCounts.size());
    for (std::size_t i = 0; i < presses.size(); ++i)
      EXPECT_EQ(presses[i], (Press{c.shown, {c.error}}))
          << c.error << ", " << partCounts[i] << " parts";
  }
}

}  // namespace
}  // namespace summaries_test
