// The date-time reader under several regional settings: any text either reads as a date-time
// of whole seconds in the years 1 to 9999 or fails with exactly "'TEXT' is not a valid date and
// time"; and every date-time's text, as the table holds it, reads back to the same second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "Settings.h"
#include "core/Convert.h"
#include "core/DateUtils.h"
#include "core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  core::SetFormatSettings(fuzz::SettingsFor(data[0]));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  static const core::TDateTime first = core::EncodeDate(core::MinYear, 1, 1);
  static const core::TDateTime last = core::EncodeDateTime(core::MaxYear, 12, 31, 23, 59, 59, 0);

  core::TDateTime value;
  bool accepted = true;
  try {
    value = core::StrToDateTime(text);
  } catch (const core::EConvertError& e) {
    accepted = false;
    fuzz::Check(e.Message() == "'" + text + "' is not a valid date and time",
                "the message names the text", e.Message());
  }
  core::TDateTime tried;
  fuzz::Check(core::TryStrToDateTime(text, tried) == accepted && (!accepted || tried == value),
              "TryStrToDateTime agrees", text);
  if (accepted) {
    fuzz::Check(value >= first && value <= last, "the value lies in the years 1 to 9999", text);
    fuzz::Check(value.Ms % 1000 == 0, "a text has no fractions of a second", text);
    const std::string again = core::DateTimeToStr(value);
    fuzz::Check(core::StrToDateTime(again) == value, "the text of a read value reads back", again);
  }

  std::uint64_t bits = 0;
  std::memcpy(&bits, data + 1, std::min(size - 1, sizeof bits));
  const std::int64_t seconds = (last.Ms - first.Ms) / 1000 + 1;
  const core::TDateTime when{
      first.Ms + static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(seconds)) * 1000};
  const std::string written = core::DateTimeToStr(when);
  core::TDateTime back;
  fuzz::Check(core::TryStrToDateTime(written, back), "a written date-time reads", written);
  fuzz::Check(back == when, "a written date-time reads back to the same second", written);
  return 0;
}
