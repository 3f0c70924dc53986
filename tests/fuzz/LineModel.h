#pragma once
// The program's text-file line conventions, written out plainly as the reference the fuzz
// targets hold the real reader to: a line ends at LF (a CR before it, or anywhere, is dropped),
// a last line without a break is read in full, a Ctrl-Z inside a line ends its text and the
// rest up to the next LF is skipped, and where a reader asks for the end, no byte left or a
// Ctrl-Z next is the end. Reading past the end gives empty texts.
#include <algorithm>
#include <string>
#include <string_view>

namespace fuzz {

class LineModel {
 public:
  explicit LineModel(std::string_view bytes) : bytes_(bytes) {}

  bool Eof() const { return pos_ >= bytes_.size() || bytes_[pos_] == 26; }

  std::string ReadLn() {
    std::string text;
    while (pos_ < bytes_.size()) {
      // The plain bytes up to the next LF, CR or Ctrl-Z belong to the text as they are.
      const std::size_t stop = std::min(bytes_.find_first_of("\n\r\x1a", pos_), bytes_.size());
      text.append(bytes_.substr(pos_, stop - pos_));
      pos_ = stop;
      if (pos_ == bytes_.size()) break;
      const char c = bytes_[pos_++];
      if (c == '\n') return text;
      if (c == '\r') continue;
      // Ctrl-Z: the text ends; the rest up to the next LF is skipped.
      const std::size_t lf = bytes_.find('\n', pos_);
      pos_ = lf == std::string_view::npos ? bytes_.size() : lf + 1;
      return text;
    }
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The length of the longest line where lines end at LF alone, a CR before the LF not counted:
// the lines as a file split for several threads reads them (it is split only where every CR
// stands before a LF).
inline std::size_t LongestLine(std::string_view bytes) {
  std::size_t longest = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    std::size_t n = lf - at;
    if (n > 0 && bytes[lf - 1] == '\r') --n;
    longest = std::max(longest, n);
    at = lf + 1;
  }
  return longest;
}

}  // namespace fuzz
