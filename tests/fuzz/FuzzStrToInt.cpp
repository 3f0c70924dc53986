// The integer reader: any text either reads as a value (the one a plain reading of blanks, a
// sign and decimal digits gives, within 32 bits) or fails with exactly "'TEXT' is not a valid
// integer value"; every number text the writer makes reads back as its value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "core/Convert.h"
#include "core/Errors.h"

namespace {

// Blanks, then an optional sign, then one or more digits and nothing else, within 32 bits.
std::optional<int> Plainly(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 1LL << 32) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<int> expected = Plainly(text);
  try {
    const int value = core::StrToInt(text);
    fuzz::Check(expected == value, "the value is the plain reading of the text", text);
  } catch (const core::EConvertError& e) {
    fuzz::Check(!expected, "a number text is refused", text);
    fuzz::Check(e.Message() == "'" + text + "' is not a valid integer value",
                "the message names the text", e.Message());
  }
  int tried = 0;
  fuzz::Check(
      core::TryStrToInt(text, tried) == expected.has_value() && (!expected || tried == *expected),
      "TryStrToInt agrees", text);

  std::int32_t number = 0;
  std::memcpy(&number, data, std::min(size, sizeof number));
  const std::string written = core::IntToStr(number);
  fuzz::Check(core::StrToInt(written) == number, "a written number reads back", written);
  return 0;
}
