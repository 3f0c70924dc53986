#include "core/StableOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/Convert.h"

namespace core {

std::vector<int> StableOrderByNumber(int first, int count, bool descending, const TextOf& textOf) {
  struct Key {
    int value;
    int item;
  };
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int item = first; item < first + count; ++item)
    keys.push_back({StrToInt(textOf(item)), item});
  // The sign of a - b, negated when descending, as a "comes before" test.
  if (descending)
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value > b.value; });
  else
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value < b.value; });
  std::vector<int> order;
  order.reserve(keys.size());
  for (const Key& k : keys) order.push_back(k.item);
  return order;
}

// Every item gets a 128-bit key: 15 bytes of its text, big-endian and zero-padded, and in the
// lowest byte how many bytes of the text are left from there, 16 standing for "more than 15".
// Keys compared as numbers compare the texts as CompareStr does, as far as those 15 bytes go:
// the first differing byte decides, or else the text that ends first comes first (a zero byte
// of the text and one of padding differ in the count). The items are sorted stably by the keys
// of their first 15 bytes; each run of items that tie on a key meaning "more" is then given the
// keys of their next 15 bytes and sorted stably again, and so on until no run is left.
// Descending sorts the complemented keys: every comparison negated, ties still ties. The sort
// itself looks at no text, and a text is read once for each 15 bytes that decide its place.
std::vector<int> StableOrderByText(int first, int count, bool descending, const TextOf& textOf) {
  static constexpr std::size_t kBytes = 15;
  static constexpr std::uint64_t kMore = kBytes + 1;
  struct Key {
    std::uint64_t high, low;  // bytes 0 to 7; bytes 8 to 14 and the count
    int item;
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

  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  std::vector<Key> keys(n), scratch(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys[i].item = first + static_cast<int>(i);
    setKey(keys[i], textOf(keys[i].item), 0);
  }

  // A stable sort of a range by key: by insertion when short, by merging when mid-sized, and
  // when long by counting, one pass per key byte from the lowest, skipping bytes all keys share.
  const auto sortRange = [&scratch](Key* range, std::size_t size) {
    if (size <= 16) {
      for (std::size_t i = 1; i < size; ++i)
        for (std::size_t j = i; j > 0 && range[j] < range[j - 1]; --j)
          std::swap(range[j], range[j - 1]);
      return;
    }
    if (size <= 256) {
      std::stable_sort(range, range + size);
      return;
    }
    const auto byte = [](const Key& key, std::size_t d) {
      return (d < 8 ? key.low >> (8 * d) : key.high >> (8 * (d - 8))) & 0xFF;
    };
    std::uint32_t counts[16][256] = {};
    for (std::size_t i = 0; i < size; ++i)
      for (std::size_t d = 0; d < 16; ++d) ++counts[d][byte(range[i], d)];
    Key* from = range;
    Key* to = scratch.data();
    for (std::size_t d = 0; d < 16; ++d) {
      std::uint32_t* counted = counts[d];
      if (counted[byte(from[0], d)] == size) continue;
      std::uint32_t start = 0;
      for (std::size_t b = 0; b < 256; ++b) start += std::exchange(counted[b], start);
      for (std::size_t i = 0; i < size; ++i) to[counted[byte(from[i], d)]++] = from[i];
      std::swap(from, to);
    }
    if (from != range) std::copy(from, from + size, range);
  };

  // The runs of items that tie on a key with more text to come.
  struct Run {
    std::size_t first, last;
  };
  std::vector<Run> runs, next;
  const auto findRuns = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
      std::size_t stop = i + 1;
      while (stop < end && keys[stop] == keys[i]) ++stop;
      if (stop - i > 1 && (keys[i].low & 0xFF) == more) next.push_back({i, stop});
      i = stop;
    }
  };

  sortRange(keys.data(), n);
  findRuns(0, n);
  // Where many items are still tied, their next keys are read in item order, in which the
  // texts lie one after another as loaded, and put in place through where: the position of
  // each item still tied, or -1. A few tied items are read where they stand, so that a handful
  // of long equal texts costs their length, not a pass over all items for every piece of it.
  std::vector<std::ptrdiff_t> where;
  for (std::size_t depth = kBytes; !next.empty(); depth += kBytes) {
    runs.swap(next);
    next.clear();
    std::size_t tied = 0;
    for (const Run& run : runs) tied += run.last - run.first;
    if (tied < n / 8) {
      for (const Run& run : runs)
        for (std::size_t p = run.first; p < run.last; ++p)
          setKey(keys[p], textOf(keys[p].item), depth);
    } else {
      where.resize(n, -1);
      for (const Run& run : runs)
        for (std::size_t p = run.first; p < run.last; ++p)
          where[static_cast<std::size_t>(keys[p].item - first)] = static_cast<std::ptrdiff_t>(p);
      for (std::size_t i = 0; i < n; ++i) {
        if (where[i] < 0) continue;
        setKey(keys[static_cast<std::size_t>(where[i])], textOf(first + static_cast<int>(i)),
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
  for (const Key& k : keys) order.push_back(k.item);
  return order;
}

}  // namespace core
