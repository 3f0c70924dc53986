#pragma once
// Stable orders of numbered items by a text of each: the sort command's orders of rentals.
//
// Items are numbered first to first + count - 1, and the result lists their numbers in order.
// Equal keys keep the items' order, ascending and descending alike: descending negates every
// comparison, so that ties stay ties. Each item's text is asked for through textOf(item) (or
// source.Text(item)), which may be called again for the same item, and from several threads at
// once (the keys are read and sorted on the cores); a view it gives need only stay valid until
// that thread's next call.
#include <string_view>
#include <vector>

#include "core/TextOf.h"

namespace core {

// The items' texts as the text order reads them, with two hints that let it ask for an item's
// text some reads before it reads it, so that the memory fetches it meanwhile: Locate(item)
// first (where the text is), Fetch(item) a little later (its bytes). Both may do nothing.
class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual std::string_view Text(int item) const = 0;
  virtual void Locate(int /*item*/) const {}
  virtual void Fetch(int /*item*/) const {}
};

// Text order (CompareStr): bytes as unsigned codes, the shorter text first where one begins
// the other. Each text is read once for each 7 bytes that decide its place, never compared
// with another as a whole: about n log n work on keys, linear in the bytes read.
std::vector<int> StableOrderByText(int first, int count, bool descending, const TextSource& source);
std::vector<int> StableOrderByText(int first, int count, bool descending, const TextOf& textOf);

// Number texts (StrToInt), each converted once: the first one in item order that is not a
// number text raises its failure before anything is ordered.
std::vector<int> StableOrderByNumber(int first, int count, bool descending, const TextOf& textOf);

}  // namespace core
