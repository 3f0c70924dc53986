// The sort command's orders without a window: texts by unsigned bytes and number texts by
// value, stable in both directions, against std::stable_sort with CompareStr on random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/Convert.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/StableOrder.h"

namespace core {
namespace {

using Texts = std::vector<std::string>;

// The items' numbers from first on, in the order found.
std::vector<int> ByText(const Texts& texts, bool descending, int first = 0) {
  return StableOrderByText(first, static_cast<int>(texts.size()), descending,
                           [&](int item) -> std::string_view { return texts[item - first]; });
}
std::vector<int> ByNumber(const Texts& texts, bool descending, int first = 0) {
  return StableOrderByNumber(first, static_cast<int>(texts.size()), descending,
                             [&](int item) -> std::string_view { return texts[item - first]; });
}

// The plain reference: a stable sort of the numbers by CompareStr, negated when descending.
std::vector<int> Reference(const Texts& texts, bool descending) {
  std::vector<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = CompareStr(texts[a], texts[b]);
    return descending ? c > 0 : c < 0;
  });
  return order;
}

// Windows-1251 bytes: Ё 168, ё 184, А 192, а 224.
const std::string kYoCap = "\xA8", kYoSmall = "\xB8", kA = "\xC0", kSmallA = "\xE0";
const std::string k15(15, 'x');
const std::string k7(7, 'x');  // the bytes one key holds

// Items' texts and the orders expected of them.
struct OrderCase {
  const char* what;
  Texts texts;
  std::vector<int> ascending, descending;
};

TEST(StableOrder, TextsInByteOrderAndEqualOnesInTheirOrder) {
  const OrderCase cases[] = {
      {"no items", {}, {}, {}},
      {"one item", {"a"}, {0}, {0}},
      {"the empty text first", {"b", "", "a"}, {1, 2, 0}, {0, 2, 1}},
      {"a beginning before the whole", {"abc", "ab", "a"}, {2, 1, 0}, {0, 1, 2}},
      {"capitals before small letters", {"b", "a", "B", "A"}, {3, 2, 1, 0}, {0, 1, 2, 3}},
      {"Ё and ё before А, А before а, Latin first",
       {kSmallA, kA, kYoSmall, kYoCap, "z"},
       {4, 3, 2, 1, 0},
       {0, 1, 2, 3, 4}},
      {"a zero byte after the end",
       {std::string("a\0", 2), "a", std::string("a\0b", 3)},
       {1, 0, 2},
       {2, 0, 1}},
      {"equal texts keep their order both ways",
       {"x", "y", "x", "y", "x"},
       {0, 2, 4, 1, 3},
       {1, 3, 0, 2, 4}},
      {"decided past the first 15 bytes",
       {k15 + "b", k15 + "a", k15, k15 + "a" + k15 + "b", k15 + "a" + k15 + "a"},
       {2, 1, 4, 3, 0},
       {0, 3, 4, 1, 2}},
      {"at byte 15 and 30 of equal stems",
       {k15 + k15 + "b", k15 + k15, k15 + k15 + "a", k15 + k15 + "b"},
       {1, 2, 0, 3},
       {0, 3, 2, 1}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ByText(c.texts, false), c.ascending);
    EXPECT_EQ(ByText(c.texts, true), c.descending);
    EXPECT_EQ(Reference(c.texts, false), c.ascending);  // the table agrees with the reference
    EXPECT_EQ(Reference(c.texts, true), c.descending);
  }
}

TEST(StableOrder, ItemsAreNumberedFromFirst) {
  EXPECT_EQ(ByText({"b", "a", "c"}, false, 2), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(ByNumber({"20", "10", "30"}, true, 2), (std::vector<int>{4, 2, 3}));
}

// Random lists of every size the sort treats its own way (by insertion up to 16 items, by
// merging up to 256, by counting beyond), with many texts tied far into them: a few among many
// short ones (read where they stand) and most of them (read in item order).
TEST(StableOrder, GivesTheStableSortsResultOnRandomTexts) {
  std::mt19937 random(20150619);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const Texts stems = {"",
                       "A",
                       "a",
                       kA,
                       kYoCap,
                       "Ivanov",
                       "Ivanova Anna",
                       k15.substr(1),
                       k15,
                       k15 + "x",
                       k15 + k15 + "Sergeevna",
                       k7,
                       k7 + "y",
                       k7 + k7};
  const auto text = [&] {
    std::string t = stems[below(static_cast<int>(stems.size()))];
    const int extra = below(2) ? below(4) : below(24);
    static const char kBytes[] = {'\0', 'a', '\xC0', '\xFF'};
    for (int i = 0; i < extra; ++i) t += kBytes[below(4)];
    return t;
  };
  for (const int size : {2, 16, 17, 256, 257, 3000}) {
    for (const int longShare : {0, 2, 100}) {  // per cent of long tied texts among short ones
      Texts texts(static_cast<std::size_t>(size));
      for (std::string& t : texts)
        t = below(100) < longShare || longShare == 100 ? text() : std::to_string(below(50));
      for (const bool descending : {false, true}) {
        SCOPED_TRACE(std::to_string(size) + " items, " + std::to_string(longShare) + "% long" +
                     (descending ? ", descending" : ""));
        EXPECT_EQ(ByText(texts, descending), Reference(texts, descending));
      }
    }
  }
}

// Texts that all begin alike for more than a key's bytes: the sort starts where they first
// differ, which must give the same order as comparing them whole. The shared beginning ends
// inside a text, at a text's end (one text is the beginning itself), and covers every text
// (all equal); in one part and in several.
TEST(StableOrder, TextsThatAllShareALongBeginning) {
  std::mt19937 random(4242);
  const std::string shared = "Konstantinopolskaya Anna Sergeevna, card ";
  struct Case {
    const char* what;
    std::function<std::string(int)> text;
  } cases[] = {
      {"tails after the shared beginning",
       [&](int) {
         return shared + std::string(random() % 3, 'a') + std::to_string(random() % 40);
       }},
      {"the shared beginning alone among them",
       [&](int i) { return i % 97 == 5 ? shared : shared + std::to_string(random() % 40); }},
      {"a shorter beginning shared by all", [&](int i) { return shared.substr(0, 9 + i % 3); }},
      // The sort guesses how far all agree from some of them: one that agrees less is not
      // among those, and must still come last.
      {"one text that leaves the shared beginning early",
       [&](int i) {
         return i == 1 ? shared.substr(0, 20) + "\xFF" : shared + std::to_string(random() % 40);
       }},
      {"all equal", [&](int) { return shared; }},
      {"bytes of every value after it",
       [&](int) { return shared + std::string(1, static_cast<char>(random() % 256)); }},
  };
  for (const Case& c : cases) {
    Texts texts(3000);
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = c.text(static_cast<int>(i));
    for (const int parts : {1, 5}) {
      testing::SetParts(parts);
      for (const bool descending : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(parts) + " parts" +
                     (descending ? ", descending" : ""));
        EXPECT_EQ(ByText(texts, descending), Reference(texts, descending));
      }
      testing::SetParts(0);
    }
  }
}

// A source of texts that lie in one block, in item order or scattered as an earlier sort leaves
// a table's rows, whose hints must name items of the list.
class BlockSource final : public TextSource {
 public:
  BlockSource(const Texts& texts, int first, bool scattered) : first_(first) {
    std::vector<std::size_t> place(texts.size());
    std::iota(place.begin(), place.end(), std::size_t{0});
    if (scattered) std::shuffle(place.begin(), place.end(), std::mt19937(3));
    std::vector<std::size_t> at(texts.size());
    for (const std::size_t i : place) {
      at[i] = block_.size();
      block_ += texts[i];
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
      views_.emplace_back(block_.data() + at[i], texts[i].size());
  }
  std::string_view Text(int item) const override { return views_.at(Index(item)); }
  void Locate(int item) const override { Index(item); }
  void Fetch(int item) const override { Index(item); }
  int BadHints() const { return badHints_; }

 private:
  std::size_t Index(int item) const {
    if (item < first_ || item - first_ >= static_cast<int>(views_.size())) ++badHints_;
    return static_cast<std::size_t>(item - first_);
  }
  const int first_;
  std::string block_;
  std::vector<std::string_view> views_;
  mutable std::atomic<int> badHints_{0};
};

// Names with many equal ones, tied for several keys (a register's clients): the tied texts are
// read in item order when they lie so, their runs handed from one round to the next up to a
// budget and finished on one core beyond it; read where they stand, depth first, when they lie
// scattered. Every way gives the stable sort's order, in one part and in several.
TEST(StableOrder, TextsLyingInItemOrderOrScattered) {
  std::mt19937 random(1702);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const Texts surnames = {"Ivanov", "Ivanova",       "Konstantinopolsky", "Konstantinopolskaya",
                          "Li",     kA + "brikosov", kYoCap + "lkin",     "Petrov"};
  const Texts names = {"Anna", "Anatoly", "Sergey", "Svetlana", "Ol" + kSmallA, ""};
  for (const int size : {3000, 20000}) {
    Texts texts(static_cast<std::size_t>(size));
    for (std::string& t : texts) {
      t = surnames[static_cast<std::size_t>(below(8))] + " " +
          names[static_cast<std::size_t>(below(6))] + " " +
          names[static_cast<std::size_t>(below(6))] + "ovna";
      if (below(4) == 0) t += std::string(1, "\0a\xFF"[below(3)]);
    }
    for (const bool scattered : {false, true}) {
      const BlockSource source(texts, 2, scattered);
      for (const int parts : {1, 4}) {
        testing::SetParts(parts);
        for (const bool descending : {false, true}) {
          SCOPED_TRACE(std::to_string(size) + " items, " + (scattered ? "scattered, " : "") +
                       std::to_string(parts) + " parts" + (descending ? ", descending" : ""));
          std::vector<int> order = StableOrderByText(2, size, descending, source);
          for (int& item : order) item -= 2;
          EXPECT_EQ(order, Reference(texts, descending));
        }
        testing::SetParts(0);
      }
      EXPECT_EQ(source.BadHints(), 0);
    }
  }
}

TEST(StableOrder, NumberTextsByValueAndEqualOnesInTheirOrder) {
  const OrderCase cases[] = {
      {"no items", {}, {}, {}},
      {"by value, not by text", {"30", "10", "20", "100"}, {1, 2, 0, 3}, {3, 0, 2, 1}},
      {"negative numbers", {"5", "-7", "0", "-10"}, {3, 1, 2, 0}, {0, 2, 1, 3}},
      {"a plus sign, leading blanks and zeros are the same number",
       {" +7", "7", "007", "6"},
       {3, 0, 1, 2},
       {0, 1, 2, 3}},
      {"the ends of a 32-bit integer", {"2147483647", "-2147483648", "0"}, {1, 2, 0}, {0, 2, 1}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ByNumber(c.texts, false), c.ascending);
    EXPECT_EQ(ByNumber(c.texts, true), c.descending);
  }
}

// Each number text is converted once, in item order, so the failure names the first bad one.
TEST(StableOrder, TheFirstTextThatIsNoNumberIsNamed) {
  const Texts texts = {"3", "1", "two", "4", "five"};
  std::vector<int> asked;
  try {
    StableOrderByNumber(0, 5, false, [&](int item) -> std::string_view {
      asked.push_back(item);
      return texts[item];
    });
    ADD_FAILURE() << "no failure";
  } catch (const EConvertError& failure) {
    EXPECT_STREQ(failure.what(), "'two' is not a valid integer value");
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
}

// Split over several cores (forced here for small inputs, which keeps the parts small): the same
// order as on one, in both directions and with many texts tied over several keys; and of the
// number texts that are no numbers, the first in item order is named, whichever part meets one.
TEST(StableOrder, InPartsTheSameOrderAndTheSameFailure) {
  std::mt19937 random(20261225);
  Texts texts(6000), numbers(6000);
  for (std::string& t : texts) {
    t = std::to_string(random() % 60);
    if (random() % 3 == 0) t = "Ivanova Anna " + t + std::string(random() % 20, 'a');
  }
  // Few long tied texts among short ones: those are read where they stand, on the parts too.
  Texts fewLong(6000);
  for (std::string& t : fewLong)
    t = random() % 50
            ? std::to_string(random() % 3000)
            : "Ivanova Anna " + std::string(random() % 30, 'a') + std::to_string(random() % 3);
  for (std::string& t : numbers) t = std::to_string(static_cast<int>(random() % 2000) - 1000);
  std::vector<int> byValue(numbers.size());
  std::iota(byValue.begin(), byValue.end(), 0);
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&](int a, int b) { return StrToInt(numbers[a]) < StrToInt(numbers[b]); });
  std::vector<int> byValueDown(numbers.size());
  std::iota(byValueDown.begin(), byValueDown.end(), 0);
  std::stable_sort(byValueDown.begin(), byValueDown.end(),
                   [&](int a, int b) { return StrToInt(numbers[a]) > StrToInt(numbers[b]); });
  Texts bad = numbers;
  bad[4500] = "later";
  bad[1700] = "first";
  for (const int parts : {2, 3, 7, kMaxParts}) {
    SCOPED_TRACE(std::to_string(parts) + " parts");
    testing::SetParts(parts);
    for (const bool descending : {false, true}) {
      EXPECT_EQ(ByText(texts, descending), Reference(texts, descending));
      EXPECT_EQ(ByText(fewLong, descending), Reference(fewLong, descending));
      EXPECT_EQ(ByNumber(numbers, descending), descending ? byValueDown : byValue);
    }
    try {
      ByNumber(bad, false);
      ADD_FAILURE() << "no failure";
    } catch (const EConvertError& failure) {
      EXPECT_STREQ(failure.what(), "'first' is not a valid integer value");
    }
    testing::SetParts(0);
  }
}

}  // namespace
}  // namespace core
