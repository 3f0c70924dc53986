#pragma once
// What the tests of the cell store share: a plain table of strings to check it against, a
// store filled with distinct texts, and a file of rentals split and appended in parts.
#include <string>
#include <vector>

#include "core/CellStore.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace core::cell_store_test {

using Table = std::vector<std::vector<std::string>>;

inline Table Contents(const CellStore& store) {
  Table rows(static_cast<std::size_t>(store.RowCount()));
  for (int r = 0; r < store.RowCount(); ++r)
    for (int c = 0; c < store.ColCount(); ++c) rows[r].emplace_back(store.Get(c, r));
  return rows;
}

inline std::size_t LiveBytes(const Table& table) {
  std::size_t live = 0;
  for (const auto& row : table)
    for (const auto& cell : row) live += cell.size();
  return live;
}

// A distinct text of varied length for a cell.
inline std::string TextFor(int row, int col) {
  return "r" + std::to_string(row) + "c" + std::to_string(col) +
         std::string(static_cast<std::size_t>((row * 7 + col) % 13), 'x');
}

// A store of five columns and its plain table, rows filled with TextFor.
struct Filled {
  CellStore store{5};
  Table model;
  explicit Filled(int rows) {
    store.SetRowCount(rows);
    model.assign(static_cast<std::size_t>(rows), std::vector<std::string>(5));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 5; ++c) {
        store.Set(c, r, TextFor(r, c));
        model[r][c] = TextFor(r, c);
      }
  }
};

// The file's lines in rows of group lines, split into the given parts; the file is opened for
// reading here and must stay open while the split is read.
inline LineSplit SplitInParts(TextFile& file, int parts, int group = 5) {
  testing::SetParts(parts);
  file.Reset();
  LineSplit split = file.SplitLines(group);
  testing::SetParts(0);
  return split;
}

// The store as appending the lines one by one makes it: line k of a row into column k, each
// group of lines a new row, lines past the end of the file empty.
inline Table AppendedLineByLine(Table rows, const char* name, int group) {
  TextFile f(name);
  f.Reset();
  while (!f.Eof()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int k = 0; k < group; ++k) row.push_back(f.ReadLn());
  }
  f.Close();
  return rows;
}

// Appends name's lines split into the given parts, in rows of group lines; false when the file
// was not split or the store refused the split.
inline bool AppendInParts(CellStore& store, const char* name, int parts, int group = 5) {
  TextFile f(name);
  const LineSplit split = SplitInParts(f, parts, group);
  const bool appended = split.Parts() > 0 && store.AppendRows(split);
  f.Close();
  return appended;
}

inline std::string Rentals(int rentals, std::size_t nameLength) {
  std::string out;
  for (int i = 0; i < rentals; ++i)
    out += std::to_string(1 + i % 28) + ".06.2015 " + std::to_string(i % 24) + ":00:00\r\n" +
           std::to_string(1 + i % 12) + "\r\n" + std::to_string(50 + i) + "\r\n" +
           (i % 2 ? "Ski" : "Skates") + "\r\n" +
           (i % 11 == 5 ? std::string()  // an empty cell now and then
                        : std::string(nameLength + static_cast<std::size_t>(i % 7),
                                      static_cast<char>('a' + i % 26))) +
           "\r\n";
  return out;
}

}  // namespace core::cell_store_test
