#include "Unit1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/Convert.h"
#include "core/Errors.h"
#include "core/TextFile.h"
#include "ui/Application.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TForm1::FormCreate);
  BtnAdd->OnClick = ui::Bind(this, &TForm1::BtnAddClick);
  BtnTypes->OnClick = ui::Bind(this, &TForm1::BtnTypesClick);
  BtnEdit->OnClick = ui::Bind(this, &TForm1::BtnEditClick);
  BtnDel->OnClick = ui::Bind(this, &TForm1::BtnDelClick);
  BtnSave->OnClick = ui::Bind(this, &TForm1::BtnSaveClick);
  BtnSort->OnClick = ui::Bind(this, &TForm1::BtnSortClick);
  BtnAverage->OnClick = ui::Bind(this, &TForm1::BtnAverageClick);
  Loaded();
}

// Sets up the table, then loads "data.txt": one rental per started group of five lines.
// A register not read whole is never saved over (BtnSaveClick): a failure is kept, unless the
// file did not exist, and raised as any other.
void TForm1::FormCreate(ui::TObject* /*Sender*/) try {
  static const char16_t* const kTitles[5] = {u"Дата, время", u"Продолжительность", u"Цена часа",
                                             u"Тип инвентаря", u"ФИО арендатора"};
  static const int kWidths[5] = {100, 110, 60, 100, 200};
  for (int k = 0; k < 5; ++k) {
    Table->SetCells(k, 0, ui::Ansi(kTitles[k]));
    Table->SetColWidths(k, kWidths[k]);
  }

  core::TextFile file("data.txt");
  file.Reset();
  // A big register is read on several cores at once, into the very rows the loop below makes;
  // a file that cannot be split so (or a failed read) goes the loop's way.
  if (!Table->AppendRows(file.SplitLines(5))) {
    std::string_view line;  // a view of the file's buffer, copied into the table at once
    // The end is asked for only before each rental: a short last group still makes a row.
    while (!file.Eof()) {
      const int r = Table->RowCount();
      Table->SetRowCount(r + 1);
      for (int k = 0; k < 5; ++k) {
        file.ReadLn(line);
        Table->SetCells(k, r, line);
      }
    }
  }
  file.Close();
} catch (...) {
  loadFailure_ = core::ReadFailureToKeep(std::current_exception());
  throw;
}

// Writes rows 2 to the last, five lines each. The file is replaced only once all is written;
// never after a load that failed other than on a missing file, whose failure is shown instead.
void TForm1::BtnSaveClick(ui::TObject* /*Sender*/) {
  if (loadFailure_) std::rethrow_exception(loadFailure_);
  core::TextFile file("data.txt");
  file.Rewrite();
  for (int r = 2; r < Table->RowCount(); ++r)
    for (int k = 0; k < Table->ColCount(); ++k) file.WriteLn(Table->Cells(k, r));
  file.Close();
}

// Deletes the current rental; nothing when the current row is the spacer row.
void TForm1::BtnDelClick(ui::TObject* /*Sender*/) {
  const int c = Table->Row();
  if (c < 2) return;
  // Copying each row below c into the one above it and dropping the emptied last row, done at
  // once; the grid moves the current row up when it was the last one.
  Table->DeleteRow(c);
}

// ---------------------------------------------------------------------------------------------
// Opens a fresh type dialog, which reads "types.txt" as it is created; its result is not used.
// Each command's dialog replaces the last one, which is deleted: kept, hidden, every dialog a
// command ever opened would stay until the program ends, half a megabyte each, and slow down
// every later one.
void TForm1::BtnTypesClick(ui::TObject* /*Sender*/) {
  ui::FreeAndNil(TypeDialog);
  TypeDialog = new TTypeDialog(this);
  TypeDialog->ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor in add mode and appends the new rental.
void TForm1::BtnAddClick(ui::TObject* /*Sender*/) {
  ui::FreeAndNil(AddRowDialog);  // the last command's editor (see BtnTypesClick)
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = nullptr;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  const int r = Table->RowCount();
  Table->SetRowCount(r + 1);
  Table->SetCells(0, r, core::DateTimeToStr(AddRowDialog->Picker->DateTime()));
  Table->SetCells(1, r, core::IntToStr(AddRowDialog->SpinDur->Value()));
  Table->SetCells(2, r, core::IntToStr(AddRowDialog->SpinPrice->Value()));
  Table->SetCells(3, r, AddRowDialog->CmbType->Text());  // empty when no type is chosen
  Table->SetCells(4, r, AddRowDialog->EditName->Text());
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor on the current rental and writes it back; nothing while the current
// row is the spacer row.
void TForm1::BtnEditClick(ui::TObject* /*Sender*/) {
  ui::FreeAndNil(AddRowDialog);
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = Table;
  if (Table->Row() <= 1) return;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  const int r = Table->Row();
  Table->SetCells(0, r, core::DateTimeToStr(AddRowDialog->Picker->DateTime()));
  Table->SetCells(1, r, core::IntToStr(AddRowDialog->SpinDur->Value()));
  Table->SetCells(2, r, core::IntToStr(AddRowDialog->SpinPrice->Value()));
  Table->SetCells(3, r, AddRowDialog->CmbType->Text());
  Table->SetCells(4, r, AddRowDialog->EditName->Text());
}

// ---------------------------------------------------------------------------------------------
// Sorts the rentals by the column chosen in CmbSort, descending when ChkSort is ticked.
//
// The order is CompareRows's, and the result is that of an insertion sort which takes rows 3,
// 4, ... in turn and moves each one up past the rows above it that compare greater than it: a
// stable order in both directions, equal rows keeping their relative order. Rather than that
// sort's n*n/4 comparisons and row copies, each row's key is read once (a number converted
// once), the row numbers are sorted stably by the keys, as CompareRows would order them, and
// the rows are then moved once.
//
// A number cell that is not a number text stops the command before any row has moved. The
// insertion sort reads row 2's cell first, then each row's cell as that row comes to be
// placed, so the cell it names is the first bad one in table order; the keys are read in that
// order too.
void TForm1::BtnSortClick(ui::TObject* /*Sender*/) {
  // The spacer row holds no rental, and stays empty whatever happens below.
  for (int k = 0; k < 5; ++k) Table->SetCells(k, 1, "");
  if (Table->RowCount() - 1 < 3) return;  // fewer than two rentals: nothing to order
  const int col = CmbSort->ItemIndex();
  const bool descending = ChkSort->Checked();
  const std::vector<int> order =
      col == 1 || col == 2 ? SortedByNumber(col, descending) : SortedByText(col, descending);
  Table->PermuteRows(2, order);
}

// Rows 2 to the last ordered by the number texts of column col, each converted once.
std::vector<int> TForm1::SortedByNumber(int col, bool descending) {
  struct Key {
    int value;
    int row;
  };
  const int n = Table->RowCount();
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(n - 2));
  for (int r = 2; r < n; ++r) keys.push_back({core::StrToInt(Table->Cells(col, r)), r});
  // CompareRows's sign of a - b, negated when descending, as a "comes before" test.
  if (descending)
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value > b.value; });
  else
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value < b.value; });
  std::vector<int> order;
  order.reserve(keys.size());
  for (const Key& k : keys) order.push_back(k.row);
  return order;
}

// Rows 2 to the last ordered by the texts of column col, as CompareRows orders them.
//
// Every row gets a 128-bit key: 15 bytes of its text, big-endian and zero-padded, and in the
// lowest byte how many bytes of the text are left from there, 16 standing for "more than 15".
// Keys compared as numbers compare the texts as core::CompareStr does, as far as those 15 bytes
// go: the first differing byte decides, or else the text that ends first comes first (a zero
// byte of the text and one of padding differ in the count). The rows are sorted stably by the
// keys of their first 15 bytes; each run of rows that tie on a key meaning "more" is then given
// the keys of their next 15 bytes and sorted stably again, and so on until no run is left.
// Descending sorts the complemented keys: every comparison negated, ties still ties. The sort
// itself looks at no text, and a text is read once for each 15 bytes that decide its place.
std::vector<int> TForm1::SortedByText(int col, bool descending) {
  static constexpr std::size_t kBytes = 15;
  static constexpr std::uint64_t kMore = kBytes + 1;
  struct Key {
    std::uint64_t high, low;  // bytes 0 to 7; bytes 8 to 14 and the count
    int row;
    bool operator<(const Key& b) const { return high != b.high ? high < b.high : low < b.low; }
    bool operator==(const Key& b) const { return high == b.high && low == b.low; }
  };
  const auto setKey = [descending](Key& key, std::string_view text, std::size_t depth) {
    const std::size_t left = text.size() > depth ? text.size() - depth : 0;
    unsigned char bytes[kBytes] = {};
    if (left > 0) std::memcpy(bytes, text.data() + depth, std::min(left, kBytes));
    key.high = key.low = 0;
    for (std::size_t i = 0; i < 8; ++i) key.high = key.high << 8 | bytes[i];
    for (std::size_t i = 8; i < kBytes; ++i) key.low = key.low << 8 | bytes[i];
    key.low = key.low << 8 | std::min<std::uint64_t>(left, kMore);
    if (descending) key.high = ~key.high, key.low = ~key.low;
  };
  const std::uint64_t more = descending ? ~kMore & 0xFF : kMore;

  const std::size_t n = static_cast<std::size_t>(Table->RowCount() - 2);
  std::vector<Key> keys(n), scratch(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys[i].row = static_cast<int>(i) + 2;
    setKey(keys[i], Table->Cells(col, keys[i].row), 0);
  }

  // A stable sort of a range by key: by insertion when short, by merging when mid-sized, and
  // when long by counting, one pass per key byte from the lowest, skipping bytes all keys share.
  const auto sortRange = [&scratch](Key* first, std::size_t size) {
    if (size <= 16) {
      for (std::size_t i = 1; i < size; ++i)
        for (std::size_t j = i; j > 0 && first[j] < first[j - 1]; --j)
          std::swap(first[j], first[j - 1]);
      return;
    }
    if (size <= 256) {
      std::stable_sort(first, first + size);
      return;
    }
    const auto byte = [](const Key& key, std::size_t d) {
      return (d < 8 ? key.low >> (8 * d) : key.high >> (8 * (d - 8))) & 0xFF;
    };
    std::uint32_t counts[16][256] = {};
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t d = 0; d < 16; ++d) ++counts[d][byte(first[i], d)];
    Key* from = first;
    Key* to = scratch.data();
    for (std::size_t d = 0; d < 16; ++d) {
      std::uint32_t* count = counts[d];
      if (count[byte(from[0], d)] == size) continue;
      std::uint32_t start = 0;
      for (std::size_t b = 0; b < 256; ++b) start += std::exchange(count[b], start);
      for (std::size_t i = 0; i < size; ++i) to[count[byte(from[i], d)]++] = from[i];
      std::swap(from, to);
    }
    if (from != first) std::copy(from, from + size, first);
  };

  // The runs of rows that tie on a key with more text to come.
  struct Run {
    std::size_t first, last;
  };
  std::vector<Run> runs, next;
  const auto findRuns = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last;) {
      std::size_t end = i + 1;
      while (end < last && keys[end] == keys[i]) ++end;
      if (end - i > 1 && (keys[i].low & 0xFF) == more) next.push_back({i, end});
      i = end;
    }
  };

  sortRange(keys.data(), n);
  findRuns(0, n);
  // Where many rows are still tied, their next keys are read in table order, in which the
  // texts lie one after another as loaded, and put in place through where: the position of
  // each row still tied, or -1. A few tied rows are read where they stand, so that a handful of
  // long equal texts costs their length, not a pass over the table for every piece of it.
  std::vector<std::ptrdiff_t> where;
  for (std::size_t depth = kBytes; !next.empty(); depth += kBytes) {
    runs.swap(next);
    next.clear();
    std::size_t tied = 0;
    for (const Run& run : runs) tied += run.last - run.first;
    if (tied < n / 8) {
      for (const Run& run : runs)
        for (std::size_t p = run.first; p < run.last; ++p)
          setKey(keys[p], Table->Cells(col, keys[p].row), depth);
    } else {
      where.resize(n, -1);
      for (const Run& run : runs)
        for (std::size_t p = run.first; p < run.last; ++p)
          where[static_cast<std::size_t>(keys[p].row - 2)] = static_cast<std::ptrdiff_t>(p);
      for (std::size_t i = 0; i < n; ++i) {
        if (where[i] < 0) continue;
        setKey(keys[static_cast<std::size_t>(where[i])], Table->Cells(col, static_cast<int>(i) + 2),
               depth);
        where[i] = -1;
      }
    }
    for (const Run& run : runs) {
      sortRange(keys.data() + run.first, run.last - run.first);
      findRuns(run.first, run.last);
    }
  }

  std::vector<int> order;
  order.reserve(n);
  for (const Key& k : keys) order.push_back(k.row);
  return order;
}

// ---------------------------------------------------------------------------------------------
// The sort's order of rows a and b: the column chosen in CmbSort, numbers for the duration and
// the price (the cell of row a read first, so its text is named when both are bad), text
// order by unsigned byte codes for the others; negated when ChkSort is ticked. The sort
// command orders by keys read once (SortedByNumber, SortedByText) in exactly this order.
int TForm1::CompareRows(int a, int b) {
  const int col = CmbSort->ItemIndex();
  int result;
  if (col == 1 || col == 2) {
    const int x = core::StrToInt(Table->Cells(col, a));
    const int y = core::StrToInt(Table->Cells(col, b));
    result = x < y ? -1 : (x > y ? 1 : 0);
  } else {
    const int order = core::CompareStr(Table->Cells(col, a), Table->Cells(col, b));
    result = order > 0 ? 1 : (order < 0 ? -1 : 0);
  }
  return ChkSort->Checked() ? -result : result;
}

// ---------------------------------------------------------------------------------------------
// Opens the summaries dialog: a fresh one on the table, so its type list is read anew. It
// stays, hidden, until the next one replaces it (see BtnTypesClick).
void TForm1::BtnAverageClick(ui::TObject* /*Sender*/) {
  ui::FreeAndNil(AverageDialog);
  AverageDialog = new TAverageDialog(this);
  AverageDialog->Grid = Table;
  AverageDialog->ShowModal();
}
