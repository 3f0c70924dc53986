// Loading and saving "data.txt" through the real main window. Whatever the bytes, loading
// reports nothing, the table holds one row per started group of five lines as the line
// conventions read them, and saving writes the normal form of the input: every line ended
// by CR LF, groups of five, nothing after a Ctrl-Z met at a rental's start. An input already
// in that form is written back byte for byte, and loading what was saved gives the same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LineModel.h"
#include "Unit1.h"
#include "WindowFuzz.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace {

std::vector<std::vector<std::string>> Rentals(const TForm1& w) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 2; r < w.Table->RowCount(); ++r) rows.push_back(w.Table->Rows(r));
  return rows;
}

// One window for the whole run, as a fresh one costs more than all the rest: before each
// load its table is cut back to the header and the spacer row, then its creation handler runs.
TForm1* window = nullptr;

void Load() {
  window->Table->SetRowCount(2);
  fuzz::Errors().clear();
  ui::Application->Guard(window, [] { window->FormCreate(window); });
  fuzz::Check(fuzz::Errors().empty(), "loading reports nothing", fuzz::FirstError());
  fuzz::Check(window->Table->Row() == 1, "the current row is the spacer row after loading");
}

// The same file split for several threads, into as many parts as the input's length suggests:
// split only when nothing in it is read specially, and then the parts read the same rentals
// (or one reports a line too long for it).
void CheckSplit(const std::string& input, const std::vector<std::vector<std::string>>& expected) {
  bool special = false;  // a CR not followed by LF, or a Ctrl-Z
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] == 26 || (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')))
      special = true;
  core::testing::SetParts(2 + static_cast<int>(input.size() % 9));
  core::TextFile file("data.txt");
  file.Reset();
  const core::LineSplit split = file.SplitLines(5);
  core::testing::SetParts(0);
  fuzz::Check((split.Parts() > 0) == (!special && !input.empty()),
              "a file is split unless it is empty or holds a lone CR or a Ctrl-Z", input);
  if (split.Parts() == 0) return;
  fuzz::Check(split.Rows() == expected.size(), "the split counts the rentals", input);
  std::vector<std::vector<std::string>> rows;
  bool failed = false;
  for (int k = 0; k < split.Parts(); ++k) {
    core::LineSplit::Reader reader(split, k);
    std::string_view line;
    for (std::size_t r = split.FirstRow(k); r < split.FirstRow(k + 1); ++r) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0; c < 5; ++c) row.emplace_back(reader.Next(line) ? line : "");
    }
    failed = failed || reader.Failed();
  }
  file.Close();
  if (!failed)
    fuzz::Check(rows == expected, "the parts read the rentals the conventions read", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApplication();
  fuzz::WriteFileBytes("data.txt", "");
  window = new TForm1(nullptr);
  return 0;
}

// An input that starts with the bytes FF FE and a third byte d is put after lines that fill
// the reader's buffer (1 MiB) but for d bytes, so that its bytes straddle the place where the
// reader has to fetch more.
std::string FileFor(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xFE)
    return std::string(reinterpret_cast<const char*>(data), size);
  std::size_t left = (std::size_t{1} << 20) - data[2];
  std::string file;
  file.reserve(left + size);
  for (; left >= 1000; left -= 1000) file.append(998, 'f').append("\r\n");
  if (left >= 2) file.append(left - 2, 'f').append("\r\n");
  if (left == 1) file += '\n';
  file.append(reinterpret_cast<const char*>(data) + 3, size - 3);
  return file;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = FileFor(data, size);

  // The reference: rentals as the conventions read them, and their normal form.
  std::vector<std::vector<std::string>> expected;
  std::string normal;
  for (fuzz::LineModel model(input); !model.Eof();) {
    std::vector<std::string>& row = expected.emplace_back();
    for (int k = 0; k < 5; ++k) {
      row.push_back(model.ReadLn());
      normal += row.back() + "\r\n";
    }
  }

  fuzz::WriteFileBytes("data.txt", input);
  CheckSplit(input, expected);
  Load();
  const auto loaded = Rentals(*window);
  fuzz::Check(loaded == expected, "the table holds the rentals the conventions read", input);

  window->BtnSave->Click();
  fuzz::Check(fuzz::Errors().empty(), "saving reports nothing", fuzz::FirstError());
  const auto saved = fuzz::ReadFileBytes("data.txt");
  fuzz::Check(saved == normal, "saving writes the normal form", input);
  if (input == normal) fuzz::Check(saved == input, "a normal file is written back unchanged");
  fuzz::Check(Rentals(*window) == loaded, "saving leaves the table alone");

  Load();
  fuzz::Check(Rentals(*window) == loaded, "loading the saved file gives the same table", input);
  return 0;
}
