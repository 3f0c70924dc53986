#pragma once
// A save that asks before it replaces another program's change: the question box says that
// the file was changed (or made) by another program since this one read or saved it, and
// replaces it only on "Да".
#include <string_view>

#include "core/TextFile.h"

namespace ui {

class TObject;

// Opens file for writing (TextFile::Rewrite), asking first, as often as the file turns out to
// have changed again meanwhile, wherever it is no longer the version the file keeps. False
// when the user answered "Нет": nothing is open, nothing was written. The question box belongs
// to the window of asker (the control or form that saves), also when no window is active.
bool RewriteAsking(core::TextFile& file, std::string_view shownName, TObject* asker);

// The question for a change, in the code page ("Файл data.txt был изменён другой программой
// после того, как был загружен. Заменить его?").
std::string ChangedFileQuestion(std::string_view shownName, core::FileChange change,
                                bool sinceSaved);

}  // namespace ui
