#pragma once
// Regional settings for the reader targets, chosen by the input's first byte: the Russian ones
// and those of a few locales whose patterns differ (order of fields, separators, 12-hour
// clocks with their own AM/PM texts, a dot or a comma before the fraction).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/FormatSettings.h"

namespace fuzz {

inline const core::TFormatSettings& SettingsFor(std::uint8_t choice) {
  static const std::vector<core::TFormatSettings> all = [] {
    std::vector<core::TFormatSettings> s{core::TFormatSettings{}};
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "hu_HU", "sv_SE", "nl_NL", "el_GR",
                             "ko_KR", "bg_BG", "lt_LT", "he_IL", "ar_EG", "th_TH", "zh_CN"})
      s.push_back(core::LocaleFormatSettings(name));
    return s;
  }();
  return all[choice % all.size()];
}

}  // namespace fuzz
