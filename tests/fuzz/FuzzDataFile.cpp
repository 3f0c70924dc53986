// Loading and saving "data.txt" as the main window does, without the window: the reader and
// the cell store the table keeps its cells in. Whatever the bytes:
// - the line-by-line load holds one row per started group of five lines as the line
//   conventions read them, also when the reader fetches a few bytes at a time;
// - the split load (TextFile::SplitLines into CellStore::AppendRows), with small files taken as
//   big ones (a few bytes a part, read a few bytes at a time, a short line limit), splits
//   every file that holds no byte read specially and reads the same rows as the line-by-line
//   load, or, where a line is longer than its limit, fails and leaves the store as it was, and
//   the main window's fallback to the line-by-line load then reads them;
// - saving writes the normal form of the input: every line ended by CR LF, groups of five,
//   nothing after a Ctrl-Z met at a rental's start; an input already in that form is written
//   back byte for byte, and loading what was saved gives the same rows.
#ifndef _WIN32
#include <sys/prctl.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "LineModel.h"
#include "common/Posix.h"
#include "core/CellStore.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int kCols = 5;

// The rental rows, 2 to the last.
Rows Rentals(const core::CellStore& store) {
  Rows rows;
  for (int r = 2; r < store.RowCount(); ++r) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < kCols; ++c) row.emplace_back(store.Get(c, r));
  }
  return rows;
}

// A store as the main window's table starts: the header row with its titles, the spacer row.
core::CellStore FreshTable() {
  core::CellStore store(kCols);
  store.SetRowCount(2);
  for (int c = 0; c < kCols; ++c) store.Set(c, 0, "title " + std::to_string(c));
  return store;
}

// The main window's loop: the end asked for only before each rental.
void LoadLineByLine(core::TextFile& file, core::CellStore& store) {
  std::string_view line;
  while (!file.Eof()) {
    const int r = store.RowCount();
    store.SetRowCount(r + 1);
    for (int c = 0; c < kCols; ++c) {
      file.ReadLn(line);
      store.Set(c, r, line);
    }
  }
}

// One file object for the whole run, its buffers made once: a fresh one's would cost more
// than reading a small input.
core::TextFile& DataFile() {
  static core::TextFile file("data.txt");
  return file;
}

Rows LoadedLineByLine() {
  core::CellStore store = FreshTable();
  core::TextFile& file = DataFile();
  file.Reset();
  LoadLineByLine(file, store);
  file.Close();
  return Rentals(store);
}

bool ReadSpecially(std::string_view bytes) {  // a CR not followed by LF, or a Ctrl-Z
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 26 || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterFreshFolder();
  // The store asks for huge pages for its blocks, so that the first byte each part stores
  // would clear 2 MiB: more than all the rest of a small input's run.
#ifndef _WIN32
  (void)::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
  // The parts are read one after another: threads are no part of what is checked here, and
  // starting them would take most of the time.
  core::testing::RunPartsOnOneThread(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The reference: rentals as the conventions read them, and their normal form.
  Rows expected;
  std::string normal;
  for (fuzz::LineModel model(input); !model.Eof();) {
    std::vector<std::string>& row = expected.emplace_back();
    for (int k = 0; k < kCols; ++k) {
      row.push_back(model.ReadLn());
      normal += row.back() + "\r\n";
    }
  }
  fuzz::WriteFileBytes("data.txt", input);

  // The file taken as a big one, in sizes chosen by the input's length: read a few bytes at a
  // time (but for one length in four), so that lines, CR LF pairs and Ctrl-Z bytes fall across
  // the places where the reader fetches more; split into 2 to 8 parts, whatever its size, read
  // in pieces of 64 to 256 bytes, with a line limit of 8 to 127 bytes.
  const std::size_t maxLine = 8 + size * 7 % 120;
  core::testing::SetFileSizes({.read = size % 4 == 0 ? 0 : 1 + size * 13 % 97,
                               .minPartBytes = 1,
                               .piece = std::size_t{64} << size % 3,
                               .maxLine = maxLine});
  core::testing::SetParts(2 + static_cast<int>(size % 7));

  const Rows lineByLine = LoadedLineByLine();
  fuzz::Check(lineByLine == expected,
              "the line-by-line load reads the rentals the conventions read", input);

  // The split load, as the main window makes it.
  core::CellStore table = FreshTable();
  core::TextFile& file = DataFile();
  file.Reset();
  const core::LineSplit split = file.SplitLines(kCols);
  core::testing::SetParts(0);
  fuzz::Check((split.Parts() > 0) == (!ReadSpecially(input) && !input.empty()),
              "a file is split unless it is empty or holds a lone CR or a Ctrl-Z", input);
  bool appended = false;
  if (split.Parts() > 0) {
    fuzz::Check(split.Rows() == expected.size(), "the split counts the rentals", input);
    appended = table.AppendRows(split);
    fuzz::Check(appended == (fuzz::LongestLine(input) <= maxLine),
                "the split load fails only on a line longer than its limit", input);
    if (appended)
      fuzz::Check(Rentals(table) == lineByLine, "the split load reads the line-by-line load's rows",
                  input);
    else
      fuzz::Check(table.RowCount() == 2 && table.Get(4, 0) == "title 4",
                  "a failed split load leaves the table as it was", input);
  }
  if (!appended) LoadLineByLine(file, table);  // the file's own reading is still at its start
  file.Close();
  const Rows loaded = Rentals(table);
  fuzz::Check(loaded == expected, "the table holds the rentals the conventions read", input);

  // The save, as the main window writes the table.
  file.Rewrite();
  for (int r = 2; r < table.RowCount(); ++r)
    for (int c = 0; c < kCols; ++c) file.WriteLn(table.Get(c, r));
  file.Close();
  const auto saved = fuzz::ReadFileBytes("data.txt");
  fuzz::Check(saved == normal, "saving writes the normal form", input);
  if (input == normal) fuzz::Check(saved == input, "a normal file is written back unchanged");
  fuzz::Check(LoadedLineByLine() == loaded, "loading the saved file gives the same table", input);
  core::testing::SetFileSizes({});
  return 0;
}
