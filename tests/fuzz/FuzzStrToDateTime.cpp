// The date-time reader under several regional settings: any text either reads as a date-time
// of whole seconds in the years 1 to 9999 or fails with exactly "'TEXT' is not a valid date and
// time"; under the Russian settings it reads exactly what a plain reading of the accepted forms
// gives; and every date-time's text, as the table holds it, reads back to the same second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "Settings.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/Errors.h"

namespace {

// The forms the reader accepts under the Russian settings, read plainly: blanks, a day and a
// month of one or two digits and a four-digit year, separated by full stops; then nothing but
// blanks, or at least one blank and a time: an optional AM or PM marker, an hour and minutes of
// one or two digits, optionally seconds, after colons, an optional marker if none came first,
// blanks. With a marker the hour runs from 1 to 12.
std::optional<core::TDateTime> PlainlyRussian(const std::string& t) {
  std::size_t i = 0;
  const auto blanks = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] == ' ') ++i;
    return i - from;
  };
  const auto number = [&](std::size_t least, std::size_t most, int& value) {
    std::size_t n = 0;
    value = 0;
    while (n < most && i < t.size() && t[i] >= '0' && t[i] <= '9')
      value = value * 10 + (t[i++] - '0'), ++n;
    return n >= least;
  };
  const auto is = [&](char c) { return i < t.size() && t[i] == c ? (++i, true) : false; };
  const auto marker = [&](bool& pm) {
    if (t.size() - i < 2 || (t[i + 1] != 'M' && t[i + 1] != 'm')) return false;
    if (t[i] == 'A' || t[i] == 'a')
      pm = false;
    else if (t[i] == 'P' || t[i] == 'p')
      pm = true;
    else
      return false;
    i += 2;
    return true;
  };
  int day, month, year, hour = 0, minute = 0, second = 0;
  blanks();
  if (!number(1, 2, day) || !is('.') || !number(1, 2, month) || !is('.') || !number(4, 4, year) ||
      !core::IsValidDate(year, month, day))
    return std::nullopt;
  const std::size_t gap = blanks();
  if (i < t.size()) {
    if (gap == 0) return std::nullopt;
    bool pm = false;
    bool marked = marker(pm);
    if (marked) blanks();
    if (!number(1, 2, hour) || !is(':') || !number(1, 2, minute)) return std::nullopt;
    if (is(':') && !number(1, 2, second)) return std::nullopt;
    blanks();
    if (!marked && i < t.size()) {
      if (!marker(pm)) return std::nullopt;
      marked = true;
      blanks();
    }
    if (i != t.size()) return std::nullopt;
    if (marked) {
      if (hour < 1 || hour > 12) return std::nullopt;
      hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!core::IsValidTime(hour, minute, second, 0)) return std::nullopt;
  }
  return core::EncodeDateTime(year, month, day, hour, minute, second, 0);
}

}  // namespace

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
  if (fuzz::SettingsFor(data[0]).ShortDateFormat == core::TFormatSettings{}.ShortDateFormat &&
      fuzz::SettingsFor(data[0]).LongTimeFormat == core::TFormatSettings{}.LongTimeFormat &&
      fuzz::SettingsFor(data[0]).TimeAMString.empty()) {
    const std::optional<core::TDateTime> plain = PlainlyRussian(text);
    fuzz::Check(plain.has_value() == accepted && (!accepted || *plain == value),
                "the Russian reading is the plain one", text);
  }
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
