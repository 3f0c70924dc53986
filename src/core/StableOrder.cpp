#include "core/StableOrder.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "core/BigBlocks.h"
#include "core/Convert.h"
#include "core/Parallel.h"

namespace core {
namespace {

// Keys per part worth a thread of their own.
constexpr std::size_t kMinKeysPerPart = std::size_t{1} << 15;

// A 64-bit key and the item it belongs to, in 12 bytes: two arrays of them (the keys and the
// room a stable sort needs) are all the sort holds per row beyond the table.
struct Key {
  std::uint32_t high, low, item;
  std::uint64_t Value() const { return std::uint64_t{high} << 32 | low; }
  void SetValue(std::uint64_t v) {
    high = static_cast<std::uint32_t>(v >> 32);
    low = static_cast<std::uint32_t>(v);
  }
  bool operator<(const Key& b) const { return Value() < b.Value(); }
  bool operator==(const Key& b) const { return Value() == b.Value(); }
};

// Part k of parts of count things: [Begin(k), Begin(k + 1)).
std::size_t Begin(std::size_t count, int parts, int k) {
  return count * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts);
}

// Runs body(from, to) over [0, count) in parts on the cores.
template <typename Body>
void InParts(std::size_t count, const Body& body) {
  const int parts = PartsFor(count, kMinKeysPerPart);
  RunParts(parts, [&](int k) { body(Begin(count, parts, k), Begin(count, parts, k + 1)); });
}

// A stable sort of a range by key, with room of the same size: by insertion when short, by
// merging when mid-sized, and when long by counting, one pass per key byte from the lowest,
// skipping bytes all keys share.
void SortRange(Key* range, Key* room, std::size_t size) {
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
    return static_cast<std::size_t>((key.Value() >> (8 * d)) & 0xFF);
  };
  std::uint32_t counts[8][256] = {};
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t v = range[i].Value();
    for (std::size_t d = 0; d < 8; ++d) ++counts[d][(v >> (8 * d)) & 0xFF];
  }
  Key* from = range;
  Key* to = room;
  for (std::size_t d = 0; d < 8; ++d) {
    std::uint32_t* counted = counts[d];
    if (counted[byte(from[0], d)] == size) continue;
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < 256; ++b) start += std::exchange(counted[b], start);
    for (std::size_t i = 0; i < size; ++i) to[counted[byte(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != range) std::copy(from, from + size, range);
}

// How many of the first t of the stable merge of a and b (a's first where keys tie) come from a.
std::size_t CoRank(const Key* a, std::size_t na, const Key* b, std::size_t nb, std::size_t t) {
  std::size_t lo = t > nb ? t - nb : 0;
  std::size_t hi = std::min(t, na);
  while (lo < hi) {
    const std::size_t i = lo + (hi - lo) / 2;
    if (!(b[t - i - 1] < a[i]))  // a[i] comes before b[t - i - 1]: take more of a
      lo = i + 1;
    else
      hi = i;
  }
  return lo;
}

// A stable sort of keys[0, n) on the cores: the parts sorted at once, then merged in pairs,
// each merge split by its output into pieces for the cores.
void SortKeys(Key* keys, Key* room, std::size_t n) {
  const int parts = PartsFor(n, kMinKeysPerPart);
  if (parts <= 1) {
    SortRange(keys, room, n);
    return;
  }
  RunParts(parts, [&](int k) {
    const std::size_t b = Begin(n, parts, k);
    SortRange(keys + b, room + b, Begin(n, parts, k + 1) - b);
  });
  std::vector<std::size_t> runs;  // run starts, and n
  for (int k = 0; k <= parts; ++k) runs.push_back(Begin(n, parts, k));
  Key* from = keys;
  Key* to = room;
  while (runs.size() > 2) {
    struct Piece {
      std::size_t a, b, end;  // the two runs [a, b) and [b, end)
      std::size_t t0, t1;     // the piece of their merge
    };
    std::vector<Piece> pieces;
    std::vector<std::size_t> merged;
    // Run r is [runs[r], runs[r + 1]); an odd last one is merged with nothing, copied.
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      const std::size_t a = runs[r], b = runs[r + 1];
      const std::size_t end = r + 2 < runs.size() ? runs[r + 2] : b;
      merged.push_back(a);
      const std::size_t length = end - a;
      const std::size_t share =
          std::max<std::size_t>(1, (length * static_cast<std::size_t>(parts) + n - 1) / n);
      for (std::size_t s = 0; s < share; ++s)
        pieces.push_back({a, b, end, length * s / share, length * (s + 1) / share});
    }
    merged.push_back(n);
    RunParts(static_cast<int>(pieces.size()), [&](int k) {
      const Piece& p = pieces[static_cast<std::size_t>(k)];
      const Key* const a = from + p.a;
      const Key* const b = from + p.b;
      const std::size_t na = p.b - p.a, nb = p.end - p.b;
      const std::size_t i0 = CoRank(a, na, b, nb, p.t0), i1 = CoRank(a, na, b, nb, p.t1);
      std::merge(a + i0, a + i1, b + (p.t0 - i0), b + (p.t1 - i1), to + p.a + p.t0);
    });
    runs.swap(merged);
    std::swap(from, to);
  }
  if (from != keys)
    InParts(n, [&](std::size_t b, std::size_t e) { std::copy(from + b, from + e, keys + b); });
}

// Storage for n keys, which each phase views as the elements it holds there: the keys a sort
// moves through, or the positions of the tied items whose next keys are being read (3 of them
// fit in the bytes of a key). Nothing in it outlives its phase, so a view starts afresh.
class Room {
 public:
  // A block of its own (mapped when big, so given back whole, leaving the heap as it was);
  // small pages, which a sort's phases fill in order or nearly.
  explicit Room(std::size_t n) : block_(n * sizeof(Key), Touch::InOrder), size_(n * sizeof(Key)) {}
  template <typename T>
  T* As(std::size_t count) {
    static_assert(std::is_trivially_default_constructible_v<T> &&
                  alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    assert(count * sizeof(T) <= size_);
    // Begins the elements' lifetime without writing them (they are trivial).
    T* const p = reinterpret_cast<T*>(block_.data());
    std::uninitialized_default_construct_n(p, count);
    return std::launder(p);
  }

 private:
  BigBlock block_;
  [[maybe_unused]] std::size_t size_;  // read by the assertion alone
};

std::vector<int> Items(const Key* keys, std::size_t n) {
  std::vector<int> order(n);
  InParts(n, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) order[i] = static_cast<int>(keys[i].item);
  });
  return order;
}

// The runs of items that tie on a key with more text to come (its count byte is more).
// Items number below 2^31 (they are ints): a run takes 8 bytes, as a name sort may hold many.
struct Run {
  std::uint32_t first, last;
};
template <typename Found>
void FindRuns(const Key* keys, std::size_t begin, std::size_t end, std::uint64_t more,
              const Found& found) {
  for (std::size_t i = begin; i < end;) {
    std::size_t stop = i + 1;
    while (stop < end && keys[stop] == keys[i]) ++stop;
    if (stop - i > 1 && (keys[i].Value() & 0xFF) == more)
      found(Run{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(stop)});
    i = stop;
  }
}
void FindRuns(const Key* keys, std::size_t begin, std::size_t end, std::uint64_t more,
              std::vector<Run>& out) {
  FindRuns(keys, begin, end, more, [&out](const Run& run) { out.push_back(run); });
}

}  // namespace

// Each part converts its items in item order and stops at its first bad one; the failure of
// the lowest part that met one is raised, which is that of the first bad item of all.
std::vector<int> StableOrderByNumber(int first, int count, bool descending, const TextOf& textOf) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  Room keyRoom(n);  // each key written once, by the part that reads its text
  Key* const keys = keyRoom.As<Key>(n);
  const int parts = PartsFor(n, kMinKeysPerPart);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
  RunParts(parts, [&](int k) {
    const std::size_t b = Begin(n, parts, k), e = Begin(n, parts, k + 1);
    for (std::size_t i = b; i < e; ++i) {
      const int item = first + static_cast<int>(i);
      int value;
      try {
        value = StrToInt(textOf(item));
      } catch (...) {
        failures[static_cast<std::size_t>(k)] = std::current_exception();
        return;
      }
      // The sign bit flipped: the order of the numbers as unsigned keys; complemented when
      // descending, every comparison negated, ties still ties.
      const std::uint64_t v = static_cast<std::uint32_t>(value) ^ 0x80000000u;
      keys[i].SetValue(descending ? ~v & 0xFFFFFFFFu : v);
      keys[i].item = static_cast<std::uint32_t>(item);
    }
  });
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  {
    Room room(n);
    SortKeys(keys, room.As<Key>(n), n);
  }
  return Items(keys, n);
}

namespace {

// Reads ahead of the one read: the text's place (Locate) twice as far ahead as its bytes (Fetch),
// about what the memory's latency hides.
constexpr std::size_t kFetchAhead = 16;
constexpr std::size_t kLocateAhead = 2 * kFetchAhead;

// The text order's sort (StableOrderByText below), one step a member.
class TextSort {
 public:
  TextSort(int first, std::size_t n, bool descending, const TextSource& source)
      : first_(first),
        n_(n),
        descending_(descending),
        source_(source),
        keyRoom_(n),
        keys_(keyRoom_.As<Key>(n)),
        room_(n) {}

  std::vector<int> Order() {
    const std::size_t shared = ReadFirstKeys();
    SortKeys(keys_, room_.As<Key>(n_), n_);
    FindRuns(keys_, 0, n_, More(), next_);
    const bool textsInItemOrder = !next_.empty() && TextsLieInItemOrder();
    for (std::size_t depth = shared + kBytes; !next_.empty(); depth += kBytes) {
      runs_.swap(next_);
      next_.clear();
      std::size_t tied = 0;
      for (const Run& run : runs_) tied += run.last - run.first;
      const int parts = PartsFor(tied, kMinKeysPerPart);
      const std::size_t big = tied / static_cast<std::size_t>(parts) + 1;
      // Many tied items whose texts lie in item order (as loaded) are read in that order, one
      // pass through the texts. Else the big runs are read where they stand, on the cores, and
      // each small one just before it is sorted, on one core, which then finds its texts in its
      // cache for the rounds that run needs (a handful of long equal texts costs their length,
      // not a pass over all items for every piece of it).
      const bool inItemOrder = textsInItemOrder && tied >= n_ / 8;
      if (inItemOrder)
        ReadTiedKeysInItemOrder(depth);
      else
        ReadBigRuns(big, depth);
      SortTiedRuns(parts, big, depth, inItemOrder);
    }
    room_ = Room(0);  // given back before the order is made: the peak is the keys' and the order's
    return Items(keys_, n_);
  }

 private:
  static constexpr std::size_t kBytes = 7;
  static constexpr std::uint64_t kMore = kBytes + 1;
  static constexpr std::size_t kSample = 256;  // texts that guess how far all agree
  static constexpr std::size_t kHandedShare = 64;

  // The count byte of a key with more text to come.
  std::uint64_t More() const { return descending_ ? ~kMore & 0xFF : kMore; }

  // 7 bytes of the text from depth on, big-endian and zero-padded, and in the lowest byte how
  // many bytes are left from there (kMore standing for "more than 7"); complemented when
  // descending.
  void SetKey(Key& key, std::string_view text, std::size_t depth) const {
    const std::size_t left = text.size() > depth ? text.size() - depth : 0;
    unsigned char bytes[kBytes] = {};
    if (left > 0) std::memcpy(bytes, text.data() + depth, std::min(left, kBytes));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kBytes; ++i) v = v << 8 | bytes[i];
    v = v << 8 | std::min<std::uint64_t>(left, kMore);
    key.SetValue(descending_ ? ~v : v);
  }
  // The keys at positions [from, to) at depth, each text asked for some reads ahead.
  void ReadKeys(std::size_t from, std::size_t to, std::size_t depth) const {
    for (std::size_t p = from; p < to; ++p) {
      if (p + kLocateAhead < to) source_.Locate(static_cast<int>(keys_[p + kLocateAhead].item));
      if (p + kFetchAhead < to) source_.Fetch(static_cast<int>(keys_[p + kFetchAhead].item));
      SetKey(keys_[p], source_.Text(static_cast<int>(keys_[p].item)), depth);
    }
  }

  // Reads every item's first key. Where all the texts share a key's bytes or more (a register
  // whose types or names begin alike), the keys are read from where they first differ instead,
  // and the rounds that would find every item tied are skipped. How far they agree is guessed
  // from a sample and checked on every text as its key is read: a text that agrees less (rare)
  // has all the keys read again from the start. The depth the keys were read at.
  std::size_t ReadFirstKeys() {
    if (n_ == 0) return 0;
    const std::string head(source_.Text(first_));
    std::size_t depth = head.size();
    for (std::size_t i = 0; i < n_ && depth >= kBytes; i += n_ / kSample + 1)
      depth = Agreeing(source_.Text(first_ + static_cast<int>(i)), head, depth);
    if (depth < kBytes) depth = 0;
    std::atomic<bool> agreed{true};
    const auto read = [&](std::size_t at) {
      InParts(n_, [&](std::size_t b, std::size_t e) {
        bool agree = true;
        for (std::size_t i = b; i < e; ++i) {
          if (i + kFetchAhead < e) source_.Fetch(first_ + static_cast<int>(i + kFetchAhead));
          keys_[i].item = static_cast<std::uint32_t>(first_ + static_cast<int>(i));
          const std::string_view text = source_.Text(static_cast<int>(keys_[i].item));
          SetKey(keys_[i], text, at);
          agree = agree && (at == 0 || Agreeing(text, head, at) == at);
        }
        if (!agree) agreed = false;
      });
    };
    read(depth);
    if (agreed) return depth;
    read(0);
    return 0;
  }
  // How many of the first limit bytes of head text begins with.
  static std::size_t Agreeing(std::string_view text, std::string_view head, std::size_t limit) {
    const std::size_t n = std::min(limit, text.size());
    return static_cast<std::size_t>(
        std::mismatch(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), head.begin())
            .first -
        text.begin());
  }

  // Whether the texts lie in memory in item order, as a file's rows do as loaded (not once an
  // earlier sort has moved them), judged from a sample: then reading them in item order goes
  // through the memory from its start to its end.
  bool TextsLieInItemOrder() const {
    std::size_t rising = 0, pairs = 0;
    auto last = reinterpret_cast<std::uintptr_t>(source_.Text(first_).data());
    for (std::size_t i = n_ / kSample + 1; i < n_; i += n_ / kSample + 1, ++pairs) {
      const auto at =
          reinterpret_cast<std::uintptr_t>(source_.Text(first_ + static_cast<int>(i)).data());
      rising += at > last;
      last = at;
    }
    return rising * 8 >= pairs * 7;
  }

  // On the cores: the runs of at least big items, their positions shared out among the cores
  // as if the runs lay one after another.
  void ReadBigRuns(std::size_t big, std::size_t depth) {
    std::vector<Run> bigRuns;
    std::vector<std::size_t> before{0};  // positions in the big runs before each
    for (const Run& run : runs_)
      if (run.last - run.first >= big) {
        bigRuns.push_back(run);
        before.push_back(before.back() + (run.last - run.first));
      }
    InParts(before.back(), [&](std::size_t b, std::size_t e) {
      std::size_t r = static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), b) -
                                               before.begin() - 1);
      for (; r < bigRuns.size() && before[r] < e; ++r) {
        const std::size_t from = bigRuns[r].first + (std::max(b, before[r]) - before[r]);
        const std::size_t to = bigRuns[r].first + (std::min(e, before[r + 1]) - before[r]);
        ReadKeys(from, to, depth);
      }
    });
  }
  static std::vector<Run>::const_iterator FirstRunFrom(const std::vector<Run>& runs,
                                                       std::size_t from) {
    return std::lower_bound(runs.begin(), runs.end(), from,
                            [](const Run& run, std::size_t at) { return run.first < at; });
  }

  // Many tied items: their next keys are read in item order, in which the texts lie one after
  // another as loaded, and put in place through the room (unused until the runs are sorted)
  // viewed as the position of each item still tied, or kNotTied.
  void ReadTiedKeysInItemOrder(std::size_t depth) {
    constexpr std::uint32_t kNotTied = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t* const where = room_.As<std::uint32_t>(n_);
    InParts(n_, [&](std::size_t b, std::size_t e) { std::fill(where + b, where + e, kNotTied); });
    // Part k marks the tied positions in its share of the keys: each item is in one place.
    InParts(n_, [&](std::size_t b, std::size_t e) {
      auto r = FirstRunFrom(runs_, b);
      if (r != runs_.begin() && (r - 1)->last > b) --r;
      for (; r != runs_.end() && r->first < e; ++r)
        for (std::size_t p = std::max<std::size_t>(r->first, b);
             p < std::min<std::size_t>(r->last, e); ++p)
          where[keys_[p].item - static_cast<std::uint32_t>(first_)] = static_cast<std::uint32_t>(p);
    });
    InParts(n_, [&](std::size_t b, std::size_t e) {
      for (std::size_t i = b; i < e; ++i) {
        if (i + kFetchAhead < e && where[i + kFetchAhead] != kNotTied)
          source_.Fetch(first_ + static_cast<int>(i + kFetchAhead));
        if (where[i] != kNotTied)
          SetKey(keys_[where[i]], source_.Text(first_ + static_cast<int>(i)), depth);
      }
    });
  }

  // Big runs one after another, each on the cores, their runs left for the next round. The
  // others are shared out among the cores and finished there, one after another (read first
  // unless read in item order): a run's rows, read once, are then still in the cache for the
  // rounds that run needs. When the texts were read in item order, the runs a part's runs
  // leave are handed to the next round, which reads them so too, as long as they are few.
  void SortTiedRuns(int parts, std::size_t big, std::size_t depth, bool inItemOrder) {
    Key* const room = room_.As<Key>(n_);
    for (const Run& run : runs_) {
      if (run.last - run.first >= big) {
        SortKeys(keys_ + run.first, room + run.first, run.last - run.first);
        FindRuns(keys_, run.first, run.last, More(), next_);
      }
    }
    // Part k sorts the small runs that start in its share of the keys, and counts the runs
    // and the items they leave tied.
    std::vector<std::size_t> leftRuns(static_cast<std::size_t>(parts)), leftTied(leftRuns.size());
    const auto smallRuns = [&](int k, const auto& each) {
      const std::size_t from = Begin(n_, parts, k), to = Begin(n_, parts, k + 1);
      for (auto r = FirstRunFrom(runs_, from); r != runs_.end() && r->first < to; ++r)
        if (r->last - r->first < big) each(*r);
    };
    if (inItemOrder)
      RunParts(parts, [&](int k) {
        smallRuns(k, [&](const Run& run) {
          SortRange(keys_ + run.first, room + run.first, run.last - run.first);
          FindRuns(keys_, run.first, run.last, More(), [&](const Run& tied) {
            ++leftRuns[static_cast<std::size_t>(k)];
            leftTied[static_cast<std::size_t>(k)] += tied.last - tied.first;
          });
        });
      });
    std::size_t runsLeft = 0, tiedLeft = 0;
    for (std::size_t k = 0; k < leftRuns.size(); ++k) {
      runsLeft += leftRuns[k];
      tiedLeft += leftTied[k];
    }
    // The runs they leave go to the next round, to be read in item order too, when they hold
    // many items and are few (at most n / kHandedShare of 8 bytes, next to 24 bytes a key);
    // else each part finishes them, as it does the runs not read in item order.
    const bool handOn = inItemOrder && tiedLeft >= n_ / 8 && runsLeft <= n_ / kHandedShare;
    // Reserved here, not on the parts' threads, whose heaps would keep the memory afterwards.
    std::vector<std::vector<Run>> handed(static_cast<std::size_t>(parts));
    if (handOn)
      for (std::size_t k = 0; k < handed.size(); ++k) handed[k].reserve(leftRuns[k]);
    RunParts(parts, [&](int k) {
      std::vector<Level> levels;  // reused from run to run
      std::vector<Run>& mine = handed[static_cast<std::size_t>(k)];
      smallRuns(k, [&](const Run& run) {
        if (!inItemOrder) return FinishRun(run, room, depth, true, levels);
        FindRuns(keys_, run.first, run.last, More(), [&](const Run& tied) {
          if (handOn)
            mine.push_back(tied);
          else
            FinishRun(tied, room, depth + kBytes, true, levels);
        });
      });
    });
    const std::size_t fromBig = next_.size();
    for (const std::vector<Run>& part : handed) next_.insert(next_.end(), part.begin(), part.end());
    // The big runs' runs and the parts' ones, in the order of their places.
    std::inplace_merge(next_.begin(), next_.begin() + static_cast<std::ptrdiff_t>(fromBig),
                       next_.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
  }

  // A run sorted at depth whose tied runs from at on are still to be finished.
  struct Level {
    std::size_t at, last, depth;
  };
  // Sorts a run by its keys at depth (read first when read), then each of its tied runs by
  // their next keys, depth first: a run's rows are read just before it is sorted, and the rows
  // of the runs it leaves were read a moment before, so are still in the cache. What is left
  // to do is one Level for each 7 bytes of depth, not a list of the runs found.
  void FinishRun(const Run& whole, Key* room, std::size_t depth, bool read,
                 std::vector<Level>& levels) const {
    if (read) ReadKeys(whole.first, whole.last, depth);
    SortRange(keys_ + whole.first, room + whole.first, whole.last - whole.first);
    levels.assign(1, {whole.first, whole.last, depth});
    while (!levels.empty()) {
      Level& level = levels.back();
      std::size_t i = level.at;
      std::size_t stop = i;
      const std::uint64_t more = More();
      for (; i < level.last; i = stop) {  // the next tied run at this level
        stop = i + 1;
        while (stop < level.last && keys_[stop] == keys_[i]) ++stop;
        if (stop - i > 1 && (keys_[i].Value() & 0xFF) == more) break;
      }
      if (i >= level.last) {
        levels.pop_back();
        continue;
      }
      level.at = stop;
      const std::size_t d = level.depth + kBytes;
      ReadKeys(i, stop, d);
      SortRange(keys_ + i, room + i, stop - i);
      levels.push_back({i, stop, d});  // level may no longer refer to its element
    }
  }

  const int first_;
  const std::size_t n_;
  const bool descending_;
  const TextSource& source_;
  Room keyRoom_;  // each key written once, by the part that reads its first text
  Key* const keys_;
  Room room_;
  std::vector<Run> runs_, next_;
};

// A TextOf as a source without hints.
class PlainSource final : public TextSource {
 public:
  explicit PlainSource(const TextOf& textOf) : textOf_(textOf) {}
  std::string_view Text(int item) const override { return textOf_(item); }

 private:
  const TextOf& textOf_;
};

}  // namespace

// Every item gets a 64-bit key: 7 bytes of its text and how many are left (TextSort::SetKey).
// Keys compared as numbers compare the texts as CompareStr does, as far as those 7 bytes go:
// the first differing byte decides, or else the text that ends first comes first (a zero byte
// of the text and one of padding differ in the count). The items are sorted stably by the keys
// of their first 7 bytes; each run of items that tie on a key meaning "more" is then given the
// keys of their next 7 bytes and sorted stably again, and so on until no run is left.
// Descending sorts the complemented keys: every comparison negated, ties still ties. The sort
// itself looks at no text, and a text is read once for each 7 bytes that decide its place.
// The keys are read and sorted on the cores (the source is read from several threads at once).
std::vector<int> StableOrderByText(int first, int count, bool descending,
                                   const TextSource& source) {
  return TextSort(first, static_cast<std::size_t>(std::max(count, 0)), descending, source).Order();
}

std::vector<int> StableOrderByText(int first, int count, bool descending, const TextOf& textOf) {
  return StableOrderByText(first, count, descending, PlainSource(textOf));
}

}  // namespace core
