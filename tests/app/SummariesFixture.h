#pragma once
// What the tests of the summaries dialog share: days and date-time cells, rentals, and the
// main window over an empty register with a given type list, the texts the error box would
// have shown and a fixed "today".
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit4.h"
#include "common/TestMain.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "core/Parallel.h"
#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace summaries_test {

using ui::Ansi;

struct Day {
  int y, m, d;
};

inline core::TDateTime At(Day day, int h = 0, int mi = 0, int s = 0) {
  return core::EncodeDateTime(day.y, day.m, day.d, h, mi, s, 0);
}

// A date-time cell as the record editor writes it, under the settings in force.
inline std::string Stamp(core::TDateTime t) { return core::DateTimeToStr(t); }
inline std::string Stamp(Day day, int h = 0, int mi = 0, int s = 0) {
  return Stamp(At(day, h, mi, s));
}

struct Rental {
  std::string when;
  std::string duration;
  std::string type;
};

// A main window with an empty register and the given type list, the texts the error box
// would have shown, and "today" fixed at kToday unless a test sets another.
class Summaries : public ::testing::Test {
 protected:
  static constexpr Day kToday{2015, 6, 17};  // a Wednesday

  void SetUp() override {
    core::testing::SetToday(kToday.y, kToday.m, kToday.d);
    core::SetFormatSettings(core::TFormatSettings{});
    ui::testing::ClearModalHooks();
    ui::Application->OnException = [this](ui::TObject*, const std::string& message) {
      errors.push_back(ui::ErrorBoxText(message));
    };
    WriteFileBytes("data.txt", "");
    WriteTypes({Ansi(u"Лыжи"), Ansi(u"Коньки")});
    form = std::make_unique<TForm1>(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    AverageDialog = nullptr;
    ui::Application->OnException = nullptr;
    EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
    ui::testing::ClearModalHooks();
    core::SetFormatSettings(core::TFormatSettings{});
  }

  static void WriteTypes(const std::vector<std::string>& types) {
    std::string bytes;
    for (const std::string& t : types) bytes += t + "\r\n";
    WriteFileBytes("types.txt", bytes);
  }

  void SetRentals(const std::vector<Rental>& rentals) {
    ui::TStringGrid* table = form->Table;
    table->SetRowCount(2 + static_cast<int>(rentals.size()));
    for (std::size_t i = 0; i < rentals.size(); ++i) {
      const int r = 2 + static_cast<int>(i);
      table->SetCells(0, r, rentals[i].when);
      table->SetCells(1, r, rentals[i].duration);
      table->SetCells(2, r, "100");
      table->SetCells(3, r, rentals[i].type);
      table->SetCells(4, r, Ansi(u"Иванов Иван Иванович"));
    }
  }

  // Today 17 June 2015, a Wednesday, and two rentals of skates this month, none this week:
  // 10 and 20 hours, an average of 15.
  void TwoSkateRentalsEarlyInJune() {
    core::testing::SetToday(2015, 6, 17);
    SetRentals({{Stamp(Day{2015, 6, 2}, 10), "10", Ansi(u"Коньки")},
                {Stamp(Day{2015, 6, 3}), "20", Ansi(u"Коньки")}});
  }

  // Presses the main window's button; act runs once the dialog is up, then the dialog is closed
  // with its close box.
  void Open(const std::function<void(TAverageDialog*)>& act) {
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* dialog = dynamic_cast<TAverageDialog*>(f);
      EXPECT_NE(dialog, nullptr);
      if (dialog != nullptr) act(dialog);
      f->close();
    });
    QTest::mouseClick(form->BtnAverage, Qt::LeftButton);
  }

  // Chooses an item of a drop-down list with the cursor keys, as a user would.
  static void Choose(ui::TComboBox* box, int index) {
    for (int guard = 0; box->ItemIndex() < index && guard < 100; ++guard)
      QTest::keyClick(box, Qt::Key_Down);
    for (int guard = 0; box->ItemIndex() > index && guard < 100; ++guard)
      QTest::keyClick(box, Qt::Key_Up);
    ASSERT_EQ(box->ItemIndex(), index);
  }
  static void ChooseType(TAverageDialog* d, const std::string& type) {
    Choose(d->CmbType, d->CmbType->Items().IndexOf(type));
  }

  // Opens the dialog, chooses the period (0 week, 1 month, 2 year) and the type (none when
  // empty), presses the dialog's button and gives the result caption.
  std::string Summary(int period, const std::string& type) {
    std::string result = "(not read)";
    Open([&](TAverageDialog* d) {
      Choose(d->CmbTime, period);
      if (!type.empty()) ChooseType(d, type);
      QTest::mouseClick(d->BtnShow, Qt::LeftButton);
      result = d->LbResult->Caption();
    });
    return result;
  }

  std::unique_ptr<TForm1> form;
  std::vector<std::string> errors;
};

}  // namespace summaries_test
