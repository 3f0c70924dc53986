// The floating-point reader: any text either reads as a value or fails with exactly "'TEXT' is
// not a valid floating point value"; an accepted text means what the C library reads from it
// with the decimal separator as a dot; and every finite number's text (15 significant digits)
// reads back to a number whose text is the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "Settings.h"
#include "core/Convert.h"
#include "core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  core::SetFormatSettings(fuzz::SettingsFor(data[0]));
  const char separator = core::FormatSettings().DecimalSeparator;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  double value = 0;
  bool accepted = true;
  try {
    value = core::StrToFloat(text);
  } catch (const core::EConvertError& e) {
    accepted = false;
    fuzz::Check(e.Message() == "'" + text + "' is not a valid floating point value",
                "the message names the text", e.Message());
  }
  double tried = 0;
  fuzz::Check(core::TryStrToFloat(text, tried) == accepted && (!accepted || tried == value),
              "TryStrToFloat agrees", text);
  if (accepted) {
    fuzz::Check(std::isfinite(value), "an accepted text is a finite number", text);
    std::string plain = text;
    for (char& c : plain)
      if (c == separator)
        c = '.';
      else if (c == '.' || c == 'x' || c == 'X' || c == 'p' || c == 'P' || c == '\0')
        fuzz::Broken("an accepted text holds only digits, a sign, the separator and E", text);
    char* end = nullptr;
    const double reference = std::strtod(plain.c_str(), &end);
    fuzz::Check(reference == value, "the value is the one the C library reads", text);
  }

  double number = 0;
  std::memcpy(&number, data + 1, std::min(size - 1, sizeof number));
  // The very largest doubles round, at 15 digits, to a text past the largest double, which
  // cannot read back; no average of 32-bit durations comes near them.
  if (std::isfinite(number) && std::fabs(number) < 1.797693134862315e308) {
    const std::string written = core::FloatToStr(number);
    double back = 0;
    fuzz::Check(core::TryStrToFloat(written, back), "a written number reads", written);
    fuzz::Check(core::FloatToStr(back) == written, "a written number reads back to itself",
                written);
    fuzz::Check(std::fabs(back - number) <= 1e-14 * std::fabs(number),
                "the text keeps 15 significant digits", written);
  }
  return 0;
}
