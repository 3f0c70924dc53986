// A reference point for the sort: the plain row-by-row insertion sort the register's first
// design used, over rows held in a vector. The pending row waits in a scratch row (as the spacer
// row did), every comparison reads both cells afresh and converts number texts each time.
//
//   prokat_inssort [--runs=N] [--rows=N]    (in the folder holding data.txt)
//
// Prints, per column and direction, one line "RESULT<TAB>inssort.<key><TAB>rows<TAB>median ms
// <TAB>min ms<TAB>runs", the same form as prokat_bench.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Row = std::array<std::string, 5>;

// A number text: leading blanks, an optional sign, decimal digits, nothing after; 32 bits.
int NumberText(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v > 2147483648ll ||
      (!negative && v > 2147483647ll))
    throw std::runtime_error("'" + std::string(s) + "' is not a valid integer value");
  return static_cast<int>(negative ? -v : v);
}

// Byte order, unsigned codes, the shorter first when one begins the other.
int TextOrder(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char>::compare compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct Table {
  std::vector<Row> rows;  // rows[0] is the scratch row; the rentals follow
  int column = 0;
  bool descending = false;

  int CompareRows(std::size_t a, std::size_t b) const {
    int r;
    if (column == 1 || column == 2) {
      const int x = NumberText(rows[a][static_cast<std::size_t>(column)]);
      const int y = NumberText(rows[b][static_cast<std::size_t>(column)]);
      r = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      r = TextOrder(rows[a][static_cast<std::size_t>(column)],
                    rows[b][static_cast<std::size_t>(column)]);
    }
    return descending ? -r : r;
  }

  void Sort() {
    const std::size_t n = rows.size();
    for (std::size_t i = 2; i < n; ++i) {
      rows[0] = rows[i];
      std::size_t j = i - 1;
      while (j >= 1 && CompareRows(j, 0) > 0) {
        rows[j + 1] = rows[j];
        --j;
      }
      rows[j + 1] = rows[0];
    }
    rows[0] = Row{};
  }
};

std::vector<Row> LoadRentals(const char* name, std::size_t limit) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(name) + ": cannot open");
  std::vector<Row> rows;
  std::string line;
  Row row;
  std::size_t k = 0;
  while (rows.size() < limit && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    row[k++] = line;
    if (k == 5) {
      rows.push_back(row);
      k = 0;
    }
  }
  return rows;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::size_t limit = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--runs=")) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (a.starts_with("--rows=")) {
      limit = static_cast<std::size_t>(std::max(1, std::atoi(argv[i] + 7)));
    } else {
      std::fprintf(stderr, "usage: prokat_inssort [--runs=N] [--rows=N]\n");
      return 2;
    }
  }
  try {
    const std::vector<Row> rentals = LoadRentals("data.txt", limit);
    static const char* const kKeys[] = {"date", "duration", "price", "type", "name"};
    for (int column = 0; column < 5; ++column) {
      for (const bool descending : {false, true}) {
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
          Table t;
          t.rows.reserve(rentals.size() + 1);
          t.rows.emplace_back();
          t.rows.insert(t.rows.end(), rentals.begin(), rentals.end());
          t.column = column;
          t.descending = descending;
          const auto start = std::chrono::steady_clock::now();
          t.Sort();
          const auto end = std::chrono::steady_clock::now();
          ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::printf("RESULT\tinssort.%s.%s\t%zu\t%.3f\t%.3f\t%d\n", kKeys[column],
                    descending ? "desc" : "asc", rentals.size(), Median(ms),
                    *std::min_element(ms.begin(), ms.end()), runs);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "prokat_inssort: %s\n", e.what());
    return 1;
  }
  return 0;
}
