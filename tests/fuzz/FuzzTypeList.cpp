// Loading and saving "types.txt" through the real type dialog. Whatever the bytes, loading
// reports nothing and lists the placeholder, then every non-empty line in file order; saving
// writes those names, each ended by CR LF; a file already in that form is written back byte
// for byte, and loading the saved file lists the same names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LineModel.h"
#include "Unit3.h"
#include "WindowFuzz.h"
#include "ui/Classes.h"

namespace {

std::vector<std::string> Items(const TTypeDialog& d) {
  std::vector<std::string> items;
  for (int i = 0; i < d.ListTypes->Items().Count(); ++i)
    items.push_back(d.ListTypes->Items().Strings(i));
  return items;
}

// One dialog for the whole run, as a fresh one costs more than all the rest: before each load
// its list is cut back to the placeholder, then its creation handler runs.
TTypeDialog* dialog = nullptr;

void Load() {
  while (dialog->ListTypes->Items().Count() > 1) dialog->ListTypes->Items().Delete(1);
  fuzz::Errors().clear();
  ui::Application->Guard(dialog, [] { dialog->FormCreate(dialog); });
  fuzz::Check(fuzz::Errors().empty(), "loading reports nothing", fuzz::FirstError());
  fuzz::Check(dialog->ListTypes->ItemIndex() == -1, "nothing is selected after loading");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApplication();
  fuzz::WriteFileBytes("types.txt", "");
  dialog = new TTypeDialog(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> expected{ui::Ansi(u"Новый тип")};
  std::string normal;
  for (fuzz::LineModel model(input); !model.Eof();) {
    std::string line = model.ReadLn();
    if (line.empty()) continue;
    normal += line + "\r\n";
    expected.push_back(std::move(line));
  }

  fuzz::WriteFileBytes("types.txt", input);
  Load();
  fuzz::Check(Items(*dialog) == expected, "the list holds the non-empty lines", input);

  dialog->BtnOK->Click();
  dialog->SetModalResult(ui::mrNone);
  fuzz::Check(fuzz::Errors().empty(), "saving reports nothing", fuzz::FirstError());
  const auto saved = fuzz::ReadFileBytes("types.txt");
  fuzz::Check(saved == normal, "saving writes the names, one per line", input);
  if (input == normal) fuzz::Check(saved == input, "a normal file is written back unchanged");

  Load();
  fuzz::Check(Items(*dialog) == expected, "loading the saved file lists the same names", input);
  return 0;
}
