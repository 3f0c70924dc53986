#pragma once
// The program's text-file line conventions, written out plainly as the reference the fuzz
// targets hold the real reader to: a line ends at LF (a CR before it, or anywhere, is dropped),
// a last line without a break is read in full, a Ctrl-Z inside a line ends its text and the
// rest up to the next LF is skipped, and where a reader asks for the end, no byte left or a
// Ctrl-Z next is the end. Reading past the end gives empty texts.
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
      const char c = bytes_[pos_++];
      if (c == '\n') return text;
      if (c == '\r') continue;
      if (c == 26) {
        while (pos_ < bytes_.size() && bytes_[pos_++] != '\n') {
        }
        return text;
      }
      text += c;
    }
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
