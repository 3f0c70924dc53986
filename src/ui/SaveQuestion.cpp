/*
 * Words the question about a changed file and repeats it around the opening for writing until the
 * file opens or the user refuses.
 */
#include "ui/SaveQuestion.h"

#include <string>

#include "ui/Application.h"
#include "ui/Classes.h"

namespace ui {

std::string ChangedFileQuestion(std::string_view shownName, core::FileChange change,
                                bool sinceSaved) {
  const std::string name(shownName);
  // sinceSaved plays no part here: a created file has one wording.
  if (change == core::FileChange::Created)
    return Ansi(u"Файла ") + name +
           Ansi(
               u" не было, когда его загружали, а теперь его создала другая программа. "
               u"Заменить его?");
  return Ansi(u"Файл ") + name +
         Ansi(sinceSaved ? u" был изменён другой программой после того, как был сохранён. "
                           u"Заменить его?"
                         : u" был изменён другой программой после того, как был загружен. "
                           u"Заменить его?");
}

bool RewriteAsking(core::TextFile& file, std::string_view shownName, TObject* asker) {
  for (;;) {
    // Taken before Rewrite, so it describes the version the file is compared with.
    const bool sinceSaved = file.Version() && file.Version()->saved;
    const core::FileChange change = file.Rewrite();
    if (change == core::FileChange::None) return true;
    if (!Application->Ask(ChangedFileQuestion(shownName, change, sinceSaved), asker)) return false;
    // Accepts only the state just asked about: if the file changes again before the next Rewrite,
    // the user is asked again.
    file.AcceptFound();
  }
}

}  // namespace ui
