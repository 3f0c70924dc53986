// Makes the README's screenshots: the program's four windows, built as the program builds them,
// over a register of a few rentals in a temporary folder, each dialog opened by its command on
// the main window, and the error box. Run by scripts/screenshots on an X server (Xvfb).
//
//   prokat_screenshots <folder> [<suffix>]    writes <folder>/main<suffix>.png and the rest
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramIdentity.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Grids.h"
#include "ui/QtText.h"

namespace {

QString outFolder, suffix;
int failures = 0;

// The program's texts in the code page, as its files hold them.
std::string A(const char* utf8) { return ui::FromQt(QString::fromUtf8(utf8)); }

// A few rentals of this week (today is fixed below), five lines each, and the types.
// clang-format off
const std::vector<const char*> kRentals = {
    "17.03.2025 10:00:00", "2", "300", "Лыжи",     "Иванов Иван Иванович",
    "18.03.2025 12:30:00", "3", "450", "Сноуборд", "Петрова Анна Сергеевна",
    "19.03.2025",          "4", "300", "Лыжи",     "Сидоров Пётр Алексеевич",
    "19.03.2025 15:44:26", "1", "150", "Коньки",   "Кузнецова Мария Олеговна",
};
// clang-format on
const std::vector<const char*> kTypes = {"Лыжи", "Сноуборд", "Коньки", "Велосипед"};

void WriteLines(const char* name, const std::vector<const char*>& lines) {
  std::string bytes;
  for (const char* line : lines) bytes += A(line) + "\r\n";
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Lets the windows appear and paint on the X server.
void Settle() { QTest::qWait(400); }

// The screen's pixels under the window and, when given, a popup of it.
void Shot(QWidget* window, const char* name, QWidget* popup = nullptr) {
  Settle();
  QRect area = window->frameGeometry();
  if (popup != nullptr) area |= popup->frameGeometry();
  const QPixmap pixels =
      window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const QString file = QDir(outFolder).filePath(QString(name) + suffix + ".png");
  if (pixels.isNull() || !pixels.save(file)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    ++failures;
  } else {
    std::printf("%s\n", qPrintable(file));
  }
}

void TakeAll() {
  Form1->Table->SetRow(3);
  Shot(Form1, "main");

  ui::testing::OnNextModal([](ui::TForm* form) {
    auto* editor = dynamic_cast<TAddRowDialog*>(form);
    Shot(editor, "editor");
    editor->Picker->DropDown();
    Shot(editor, "calendar", editor->Picker->Calendar());
    editor->Picker->CloseUp();
    editor->SetModalResult(ui::mrCancel);
  });
  Form1->BtnEdit->Click();

  ui::testing::OnNextModal([](ui::TForm* form) {
    auto* types = dynamic_cast<TTypeDialog*>(form);
    const QRect item = types->ListTypes->visualItemRect(types->ListTypes->item(1));
    QTest::mouseClick(types->ListTypes->viewport(), Qt::LeftButton, {}, item.center());
    Shot(types, "types");
    types->BtnCancel->Click();
  });
  Form1->BtnTypes->Click();

  ui::testing::OnNextModal([](ui::TForm* form) {
    auto* summaries = dynamic_cast<TAverageDialog*>(form);
    summaries->CmbTime->SetItemIndex(0);
    summaries->CmbType->SetItemIndex(0);
    summaries->BtnShow->Click();
    Shot(summaries, "summaries");
    summaries->Close();
  });
  Form1->BtnAverage->Click();

  // A real failure: without types.txt the type dialog's creation reports "File not found"
  // before the dialog opens.
  QFile::remove("types.txt");
  QTimer::singleShot(0, [] {
    Settle();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      std::fprintf(stderr, "no error box\n");
      ++failures;
      return;
    }
    Shot(box, "error");
    box->button(QMessageBox::Ok)->click();
  });
  ui::testing::OnNextModal([](ui::TForm* form) { form->Close(); });
  Form1->BtnTypes->Click();

  ui::Application->Terminate();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: prokat_screenshots <folder> [<suffix>]\n");
    return 2;
  }
  outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

  // Russian regional settings and a fixed today, so that the pictures do not depend on the
  // machine or the day.
  core::SetFormatSettings(core::TFormatSettings{});
  core::testing::SetToday(2025, 3, 20);

  ui::TApplication application(argc, argv);
  // The error box's caption is the program file's name: the program's, not this one's.
  ui::testing::SetExeName(kProgramName);
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) return 1;
  WriteLines("data.txt", kRentals);
  WriteLines("types.txt", kTypes);

  ui::Application->Initialize({kApplicationId, kIconResource});
  ui::Application->CreateForm(Form1);
  ui::Application->CreateForm(AddRowDialog);
  ui::Application->CreateForm(TypeDialog);
  ui::Application->CreateForm(AverageDialog);
  QTimer::singleShot(0, TakeAll);
  ui::Application->Run();
  return failures == 0 ? 0 : 1;
}
