/*
 * Compares texts as Unicode, where Qt folds case without the locale.
 */
#include "ui/StrUtils.h"

#include <QString>

#include "ui/QtText.h"

namespace ui {

bool AnsiSameText(std::string_view a, std::string_view b) {
  return QString::compare(ToQt(a), ToQt(b), Qt::CaseInsensitive) == 0;
}

}  // namespace ui
