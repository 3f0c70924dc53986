// The record editor opened on the current rental: the row shown in its controls, rewritten
// in canonical form when confirmed untouched, nothing on the spacer row, and a failure while
// the editor loads the row.
#include "app/RecordEditorFixture.h"

namespace record_editor_test {
namespace {

// Each case: the row edited, the type list, and the row after confirming without a touch.
TEST_F(RecordEditor, EditConfirmedUntouchedRewritesTheRowInCanonicalForm) {
  struct Case {
    const char* what;
    Row before;
    const char* types;
    Row after;
  } cases[] = {
      {"a time without seconds, a plus sign, leading blanks, the type in other letter case",
       AnsiRow({"19.06.2015 9:05", " +5", "  +007", "лЫжи", "Иванов"}), "Лыжи\r\nКоньки\r\n",
       AnsiRow({"19.06.2015 9:05:00", "5", "7", "Лыжи", "Иванов"})},
      {"midnight keeps the date alone", AnsiRow({"19.06.2015", "3", "4", "КОНЬКИ", ""}),
       "Лыжи\r\nКоньки\r\n", AnsiRow({"19.06.2015", "3", "4", "Коньки", ""})},
      {"midnight spelled out", AnsiRow({"1.7.2015 0:00:00", "3", "4", "Ёлка", "  a b  "}),
       "ёлка\r\n", AnsiRow({"01.07.2015", "3", "4", "ёлка", "  a b  "})},
      {"numbers outside the bounds", AnsiRow({"19.06.2015 23:59:59", "0", "5000000", "", "x"}),
       "Лыжи\r\n", AnsiRow({"19.06.2015 23:59:59", "1", "1000000", "", "x"})},
      {"negative and largest", AnsiRow({"19.06.2015 12:00:00", "-2147483648", "1000000", "", ""}),
       "Лыжи\r\n", AnsiRow({"19.06.2015 12:00:00", "1", "1000000", "", ""})},
      {"a type no longer in the list", AnsiRow({"19.06.2015 15:00:00", "1", "1", "Сани", "y"}),
       "Лыжи\r\nКоньки\r\n", AnsiRow({"19.06.2015 15:00:00", "1", "1", "", "y"})},
      {"the first of duplicates", AnsiRow({"19.06.2015 15:00:00", "1", "1", "коньки", ""}),
       "Лыжи\r\n\r\nКОНЬКИ\r\nконьки\r\n",
       AnsiRow({"19.06.2015 15:00:00", "1", "1", "КОНЬКИ", ""})},
      {"an empty type list", AnsiRow({"19.06.2015 15:00:00", "1", "1", "Лыжи", ""}), "",
       AnsiRow({"19.06.2015 15:00:00", "1", "1", "", ""})},
  };
  for (const Case& c : cases) {
    Open({kRentalA, c.before, kRentalA}, c.types);
    ClickRow(3);
    Edit([&](TAddRowDialog* d) {
      EXPECT_EQ(d->Grid, window->Table);
      Confirm(d);
    });
    EXPECT_TRUE(editorWasUp) << c.what;
    EXPECT_EQ(Rentals(), (Rows{kRentalA, c.after, kRentalA})) << c.what;
    EXPECT_TRUE(errors.Texts.empty()) << c.what << ": " << errors.Texts.front();
    window.reset();
  }
}

TEST_F(RecordEditor, EditShowsTheRowInTheControls) {
  Open({kRentalA, AnsiRow({"19.06.2015 9:05", " +5", "0", "коньки", "Иванов И.И."})},
       "Лыжи\r\nКоньки\r\n");
  ClickRow(3);
  Shown shown;
  std::string picker;
  Edit([&](TAddRowDialog* d) {
    shown = ShownBy(d);
    picker = d->Picker->text().toStdString();
    QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(shown, (Shown{{2015, 6, 19, 9, 5, 0, 0}, "5", "1", 1, Cp("Иванов И.И.")}));
  EXPECT_EQ(picker, "2015.06.19 09:05:00");
  EXPECT_EQ(Rentals()[1][1], " +5");  // cancelled: the row as it was
}

TEST_F(RecordEditor, EditDoesNothingWhileTheSpacerRowIsCurrent) {
  Open({kRentalA}, "Лыжи\r\n");
  ui::testing::OnNextModal([](ui::TForm* f) { f->Close(); });
  AddRowDialog = nullptr;
  QTest::mouseClick(window->BtnEdit, Qt::LeftButton);
  EXPECT_EQ(ui::testing::PendingModalHooks(), 1);  // nothing was shown
  ui::testing::ClearModalHooks();
  ASSERT_NE(AddRowDialog, nullptr);  // made all the same, never shown: it read nothing
  EXPECT_FALSE(AddRowDialog->isVisible());
  EXPECT_EQ(AddRowDialog->CmbType->Items().Count(), 0);
  EXPECT_EQ(Rentals(), Rows{kRentalA});
}

// A failure while the editor loads the row: the box first, then the editor with the controls
// set before the failure and the rest at their initial values; confirming writes them.
TEST_F(RecordEditor, AFailureWhileLoadingTheRowLeavesTheLaterControlsAtTheirInitialValues) {
  struct Case {
    Row row;
    const char* types;  // null: no type list file
    const char* box;
    Shown shown;
    Row written;
  } cases[] = {
      {AnsiRow({"32.13.2015", "3", "4", "Лыжи", "Петров"}),
       "Лыжи\r\n",
       "'32.13.2015' is not a valid date and time.",
       kInitial,
       {"19.06.2015 15:44:26", "10", "10", "", ""}},
      {AnsiRow({"20.06.2015 10:00:00", "abc", "4", "Лыжи", "Петров"}),
       "Лыжи\r\n",
       "'abc' is not a valid integer value.",
       {{2015, 6, 20, 10, 0, 0, 0}, "10", "10", -1, ""},
       {"20.06.2015 10:00:00", "10", "10", "", ""}},
      {AnsiRow({"20.06.2015 10:00:00", "3", " 4x", "Лыжи", "Петров"}),
       "Лыжи\r\n",
       "' 4x' is not a valid integer value.",
       {{2015, 6, 20, 10, 0, 0, 0}, "3", "10", -1, ""},
       {"20.06.2015 10:00:00", "3", "10", "", ""}},
      {AnsiRow({"31.12.1600 10:00:00", "3", "4", "Лыжи", "Петров"}),
       "Лыжи\r\n",
       "Failed to set calendar date or time.",
       kInitial,
       {"19.06.2015 15:44:26", "10", "10", "", ""}},
      {AnsiRow({"20.06.2015 10:00:00", "3", "4", "Лыжи", "Петров"}),
       nullptr,
       "File not found.",
       kInitial,
       {"19.06.2015 15:44:26", "10", "10", "", ""}},
  };
  for (const Case& c : cases) {
    std::remove("types.txt");
    Open({c.row}, c.types);
    ClickRow(2);
    std::vector<std::string> boxesBeforeUp;
    Shown shown;
    Edit([&](TAddRowDialog* d) {
      boxesBeforeUp = errors.Texts;
      shown = ShownBy(d);
      Confirm(d);
    });
    EXPECT_EQ(boxesBeforeUp, std::vector<std::string>{c.box});
    EXPECT_EQ(errors.Texts.size(), 1u) << c.box;
    EXPECT_EQ(shown, c.shown) << c.box;
    EXPECT_EQ(Rentals(), Rows{c.written}) << c.box;
    errors.Texts.clear();
    window.reset();
  }
}

}  // namespace
}  // namespace record_editor_test
