#pragma once
// Shared by the robustness tests: registers of rentals as file bytes, what a window holds, the
// working folder's entries, and the helper program that plays a second running copy.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Process.h"
#include "Unit1.h"
#include "Unit3.h"
#include "ui/Classes.h"

namespace robust {

using Rows = std::vector<std::vector<std::string>>;

// A data file of n rentals in the form a save writes, each name padded to at least nameSize
// bytes, so that a register can be made to span several write buffers.
inline std::string Register(int n, std::size_t nameSize = 0) {
  static const char16_t* const kTypes[] = {u"Лыжи", u"Коньки", u"Сноуборд", u"Велосипед"};
  std::string out;
  for (int i = 0; i < n; ++i) {
    const int day = 1 + i % 28, month = 1 + i / 28 % 12, hour = i % 24;
    char when[32];
    std::snprintf(when, sizeof when, "%02d.%02d.2015 %d:%02d:%02d", day, month, hour, i % 60,
                  (i * 7) % 60);
    std::string name = ui::Ansi(u"Иванов Пётр ") + std::to_string(i);
    if (name.size() < nameSize) name.append(nameSize - name.size(), 'x');
    for (const std::string& line :
         {std::string(when), std::to_string(1 + i % 72), std::to_string(50 + 10 * (i % 30)),
          ui::Ansi(kTypes[i % 4]), name})
      out.append(line).append("\r\n");
  }
  return out;
}

// The rental rows 2 to the last.
inline Rows Rentals(const TForm1& w) {
  Rows rows;
  for (int r = 2; r < w.Table->RowCount(); ++r) rows.push_back(w.Table->Rows(r));
  return rows;
}

// The bytes a save of the table writes.
inline std::string SavedBytes(const TForm1& w) {
  std::string out;
  for (int r = 2; r < w.Table->RowCount(); ++r)
    for (int k = 0; k < w.Table->ColCount(); ++k) out.append(w.Table->Cells(k, r)).append("\r\n");
  return out;
}

inline std::vector<std::string> Items(const TTypeDialog& d) {
  std::vector<std::string> items;
  for (int i = 0; i < d.ListTypes->Items().Count(); ++i)
    items.push_back(d.ListTypes->Items().Strings(i));
  return items;
}

// The process id of a process that has ended, as a save killed earlier leaves it in the name
// of its temporary file. The ended process is held to the end of the test program, so that no
// other process is given its id meanwhile (ChildProcess::Wait).
inline std::string EndedProcessId() {
  static std::vector<std::unique_ptr<Child>> ended;
  Child& child =
      *ended.emplace_back(std::make_unique<Child>(std::vector<std::string>{"end", "0"}, ""));
  child.Wait();
  return std::to_string(child.Id());
}

// The names in the working folder, hidden ones (a save's temporary file) included, sorted.
inline std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace robust
