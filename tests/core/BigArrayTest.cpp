// The cell store's growable array: the elements of a plain vector through growth, shrinking and
// erasing at either side, on the heap and in big blocks, zero past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "core/BigArray.h"

namespace core {
namespace {

using Array = BigArray<std::uint32_t>;

// Past this many elements the array lives in a big block (1 MiB of them).
constexpr std::size_t kBigElements = (std::size_t{1} << 20) / sizeof(std::uint32_t);

std::vector<std::uint32_t> Elements(const Array& a) { return {a.begin(), a.end()}; }

TEST(BigArray, GrowsShrinksAndErasesAsAVector) {
  struct Case {
    const char* what;
    std::size_t size;  // filled to this many by push_back
    std::vector<std::size_t> erased;
  };
  const std::vector<Case> cases = {
      {"one element", 1, {0}},
      {"a small array, both sides", 10, {0, 8, 4, 4, 0, 4}},
      {"the middle exactly", 9, {4, 4, 3}},
      {"past the heap's size", kBigElements + 5, {0, 1, kBigElements, kBigElements / 2, 7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Array a;
    std::vector<std::uint32_t> model;
    for (std::size_t i = 0; i < k.size; ++i) {
      a.push_back(static_cast<std::uint32_t>(i * 3 + 1));
      model.push_back(static_cast<std::uint32_t>(i * 3 + 1));
    }
    ASSERT_EQ(Elements(a), model);
    for (const std::size_t at : k.erased) {
      a.erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      ASSERT_EQ(Elements(a), model) << "after erasing " << at;
    }
    // The places freed at the end read zero when the array grows into them again.
    const std::size_t size = a.size();
    a.resize(size + k.erased.size() + 3);
    for (std::size_t i = size; i < a.size(); ++i) ASSERT_EQ(a[i], 0u) << i;
    a.resize(size / 2);
    a.resize(size);
    for (std::size_t i = size / 2; i < size; ++i) ASSERT_EQ(a[i], 0u) << i;
    EXPECT_EQ(a.empty(), size == 0);
  }
}

// Erasing moves the shorter side: below the middle the array starts one place further on, from
// the middle on its start stays and the elements after the erased one move.
TEST(BigArray, ErasingMovesTheShorterSide) {
  struct Case {
    std::size_t size, erased;
    bool startMoves;
  };
  for (const Case& k : std::vector<Case>{{10, 0, true},
                                         {10, 4, true},
                                         {10, 5, false},
                                         {10, 9, false},
                                         {kBigElements * 2, 0, true},
                                         {kBigElements * 2, kBigElements - 1, true},
                                         {kBigElements * 2, kBigElements, false},
                                         {kBigElements * 2, kBigElements * 2 - 1, false}}) {
    SCOPED_TRACE(::testing::Message() << k.size << " elements, erase " << k.erased);
    Array a;
    a.resize(k.size);
    for (std::size_t i = 0; i < k.size; ++i) a[i] = static_cast<std::uint32_t>(i);
    const std::uint32_t* start = a.data();
    const std::size_t capacity = a.capacity();
    a.erase(k.erased);
    EXPECT_EQ(a.data(), k.startMoves ? start + 1 : start);
    EXPECT_EQ(a.capacity(), k.startMoves ? capacity - 1 : capacity);
    std::vector<std::uint32_t> model(k.size);
    std::iota(model.begin(), model.end(), 0u);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(k.erased));
    EXPECT_EQ(Elements(a), model);
  }
}

// Erasing the first elements over and over, as deleting the first rentals of a big register
// does, then growing again past the capacity: every element stays in order.
TEST(BigArray, ManyErasesAtTheFrontThenGrowth) {
  Array a;
  std::vector<std::uint32_t> model;
  for (std::uint32_t i = 0; i < kBigElements + 100; ++i) {
    a.push_back(i);
    model.push_back(i);
  }
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const std::size_t at = step % 5 == 4 ? random() % model.size() : random() % 4;
    a.erase(at);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
  }
  const std::size_t past = a.capacity() + 10;  // a new block
  while (a.size() < past) {
    const auto value = static_cast<std::uint32_t>(model.size() + 1'000'000);
    a.push_back(value);
    model.push_back(value);
  }
  EXPECT_EQ(Elements(a), model);
}

TEST(BigArray, MovesLeaveTheSourceEmpty) {
  Array a;
  for (std::uint32_t i = 1; i <= 100; ++i) a.push_back(i);
  a.erase(0);
  const std::vector<std::uint32_t> elements = Elements(a);
  Array b(std::move(a));
  EXPECT_EQ(Elements(b), elements);
  EXPECT_TRUE(a.empty());
  Array c;
  c.resize(kBigElements + 1);
  c = std::move(b);
  EXPECT_EQ(Elements(c), elements);
  EXPECT_TRUE(b.empty());
  a.push_back(5);  // a moved-from array is an empty one
  EXPECT_EQ(Elements(a), std::vector<std::uint32_t>{5});
}

}  // namespace
}  // namespace core
