#pragma once
// Comparisons of the program's texts (bytes in the code page) that need their characters.
#include <string_view>

namespace ui {

// Whether two texts are equal when letter case is ignored, for every letter the code page holds
// (Cyrillic, Greek and accented Latin letters too, not only A to Z).
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace ui
