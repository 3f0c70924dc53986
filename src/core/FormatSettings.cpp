#include "core/FormatSettings.h"

#include <QLocale>
#include <QString>
#include <cstdlib>
#include <string>

#include "core/CodePage.h"
#include "core/SystemCallsProgram.h"

namespace core {

namespace {

TFormatSettings& Current() {
  static TFormatSettings settings;
  return settings;
}

TFormatSettings Russian() { return TFormatSettings{}; }

// The Windows ANSI code page of a language (ISO 639 code). Languages that Windows writes in
// no 8-bit code page of its own (Chinese, Japanese, Hindi...) get Windows-1252.
int LanguageCodePage(std::string_view lang) {
  static constexpr struct {
    const char* lang;
    int codePage;
  } kTable[] = {
      {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
      {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"sr", 1250}, {"ru", 1251}, {"uk", 1251},
      {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251},
      {"mn", 1251}, {"ba", 1251}, {"tg", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
      {"uz", 1254}, {"he", 1255}, {"iw", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256},
      {"ur", 1256}, {"ps", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258},
      {"th", 874},
  };
  for (const auto& entry : kTable)
    if (lang == entry.lang) return entry.codePage;
  return 1252;
}

// A locale text in the code page; characters the code page cannot hold are left out.
std::string ToCodePage(const QString& text, int codePage) {
  std::string out;
  for (QChar ch : text) {
    char16_t unit = ch.unicode();
    if (ch.category() == QChar::Other_Format) continue;  // direction marks
    if (ch.isSpace()) unit = u' ';
    std::string byte;
    if (UnicodeToAnsi(std::u16string_view(&unit, 1), byte, codePage)) out += byte;
  }
  return out;
}

// Walks a Qt format pattern run by run (one character repeated), passing over quotes and the
// texts they enclose. A run of a letter goes to field(out, ch, at, run), which appends its
// Windows form (nothing for a letter it does not know) and returns how many characters it took;
// any other run is copied in the code page, and the first of them that is not a blank becomes
// separator (0 when there is none).
template <typename Field>
std::string ConvertPattern(const QString& qt, int codePage, char& separator, const Field& field) {
  std::string out;
  separator = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < qt.size();) {
    const QChar ch = qt[i];
    if (ch == u'\'') {
      quoted = !quoted;
      ++i;
      continue;
    }
    qsizetype run = 1;
    while (i + run < qt.size() && qt[i + run] == ch) ++run;
    if (quoted) {
    } else if (ch.isLetter()) {
      run = field(out, ch, i, run);
    } else {
      const std::string text = ToCodePage(qt.mid(i, run), codePage);
      if (separator == 0 && !text.empty() && text[0] != ' ') separator = text[0];
      out += text;
    }
    i += run;
  }
  return out;
}

// Qt's date-format notation to the Windows notation used here: d, dd, M, MM, yyyy; texts in
// quotes and names of days or months are dropped, a year always gets four digits.
std::string ConvertDatePattern(const QString& qt, int codePage, char& separator) {
  std::string out = ConvertPattern(
      qt, codePage, separator, [](std::string& to, QChar ch, qsizetype, qsizetype run) {
        if (ch == u'y')
          to += "yyyy";
        else if (ch == u'd' || ch == u'M')
          to += std::string(run >= 2 ? 2 : 1, static_cast<char>(ch.unicode()));
        return run;
      });
  if (separator == 0) separator = '/';
  return out;
}

// Qt's time-format notation to the Windows one: H/HH 24-hour, h/hh 12-hour, mm, ss, tt. Qt's
// h is a 24-hour hour unless the pattern has an AM/PM marker; time zones are dropped.
std::string ConvertTimePattern(const QString& qt, int codePage, char& separator) {
  bool twelveHour = false;  // an AM/PM marker outside quotes
  bool inQuotes = false;
  for (QChar ch : qt) {
    if (ch == u'\'') inQuotes = !inQuotes;
    if (!inQuotes && (ch == u'A' || ch == u'a')) twelveHour = true;
  }
  std::string out = ConvertPattern(
      qt, codePage, separator, [&](std::string& to, QChar ch, qsizetype at, qsizetype run) {
        const std::size_t width = run >= 2 ? 2 : 1;
        if (ch == u'h' || ch == u'H') {
          to += std::string(width, twelveHour && ch == u'h' ? 'h' : 'H');
        } else if (ch == u'm' || ch == u's') {
          to += std::string(2, static_cast<char>(ch.unicode()));
        } else if (ch == u'A' || ch == u'a') {
          to += "tt";
          if (at + run < qt.size() && (qt[at + run] == u'P' || qt[at + run] == u'p')) ++run;
        }
        return run;
      });
  // Trim what the dropped parts (a time zone, a quoted word for "hours") leave behind before
  // the first field and after the last: blanks, and stray punctuation such as the full stop of
  // Bulgarian "H:mm:ss 'ч'. t", which the date-time reader would not expect after the time.
  const auto isField = [](char c) {
    return c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't';
  };
  while (!out.empty() && !isField(out.back())) out.pop_back();
  while (!out.empty() && !isField(out.front())) out.erase(out.begin());
  const bool separated = separator != 0;
  if (separator == 0) separator = ':';
  // Locales that spell the time with words between the fields (Japanese, Thai...) get the plain
  // form of their clock instead.
  bool plain = out.find("mm") != std::string::npos && out.find("ss") != std::string::npos &&
               separated && out.find(std::string(1, separator) + "mm") != std::string::npos;
  for (char c : out)
    if (static_cast<unsigned char>(c) >= 0x80) plain = false;
  if (!plain) {
    separator = ':';
    out = twelveHour ? "h:mm:ss tt" : "HH:mm:ss";
  }
  return out;
}

struct LocaleName {
  std::string lang;       // "ru"
  std::string territory;  // "RU"
};

LocaleName ParseName(std::string_view name) {
  const std::size_t cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  LocaleName parsed;
  const std::size_t underscore = name.find('_');
  parsed.lang = std::string(name.substr(0, underscore));
  if (underscore != std::string_view::npos)
    parsed.territory = std::string(name.substr(underscore + 1));
  return parsed;
}

const char* Variable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(const TFormatSettings& settings) { Current() = settings; }

TFormatSettings LocaleFormatSettings(std::string_view localeName) {
  const LocaleName name = ParseName(localeName);
  if (name.lang.empty() || name.lang == "C" || name.lang == "POSIX" || name.lang == "ru")
    return Russian();
  // Locales whose settings are fixed here rather than taken from Qt's locale data.
  static const struct {
    const char* lang;
    const char* territory;
    TFormatSettings settings;
  } kFixed[] = {
      {"en", "US", {"M/d/yyyy", '/', "h:mm:ss tt", ':', "AM", "PM", '.', 1252}},
      {"en", "GB", {"dd/MM/yyyy", '/', "HH:mm:ss", ':', "", "", '.', 1252}},
      {"de", "DE", {"dd.MM.yyyy", '.', "HH:mm:ss", ':', "", "", ',', 1252}},
  };
  for (const auto& fixed : kFixed)
    if (name.lang == fixed.lang && name.territory == fixed.territory) return fixed.settings;
  TFormatSettings s;
  const QString qtName =
      QString::fromStdString(name.territory.empty() ? name.lang : name.lang + "_" + name.territory);
  const QLocale locale(qtName);
  if (locale.language() == QLocale::C) return Russian();  // a name Qt does not know
  s.CodePage = LanguageCodePage(name.lang);
  s.ShortDateFormat =
      ConvertDatePattern(locale.dateFormat(QLocale::ShortFormat), s.CodePage, s.DateSeparator);
  s.LongTimeFormat =
      ConvertTimePattern(locale.timeFormat(QLocale::LongFormat), s.CodePage, s.TimeSeparator);
  if (s.LongTimeFormat.find("tt") != std::string::npos) {
    s.TimeAMString = ToCodePage(locale.amText(), s.CodePage);
    s.TimePMString = ToCodePage(locale.pmText(), s.CodePage);
    if (s.TimeAMString.empty() || s.TimePMString.empty()) {
      s.TimeAMString = "AM";
      s.TimePMString = "PM";
    }
  }
  const std::string decimal = ToCodePage(locale.decimalPoint(), s.CodePage);
  s.DecimalSeparator = decimal.size() == 1 ? decimal[0] : '.';
  return s;
}

namespace {

// The user's regional settings as the system keeps them (the date and time formats, with their
// separators, the AM/PM texts and the decimal separator, as the user chose them) and the
// system's ANSI code page. The formats are in the Windows notation already; they go through the
// same conversion as Qt's, which takes the separators out and keeps the letters the program
// writes (its "AP" for the marker, which Windows writes "tt").
TFormatSettings UserFormatSettings(const sys::UserRegion& region) {
  TFormatSettings s;
  s.CodePage = region.codePage;
  const QString date = QString::fromStdU16String(region.shortDate);
  if (!date.isEmpty()) s.ShortDateFormat = ConvertDatePattern(date, s.CodePage, s.DateSeparator);
  QString time = QString::fromStdU16String(region.longTime);
  if (!time.isEmpty()) {
    time.replace(QLatin1String("tt"), QLatin1String("AP"))
        .replace(QLatin1Char('t'), QLatin1String("AP"));
    s.LongTimeFormat = ConvertTimePattern(time, s.CodePage, s.TimeSeparator);
  }
  if (s.LongTimeFormat.find("tt") != std::string::npos) {
    s.TimeAMString = ToCodePage(QString::fromStdU16String(region.am), s.CodePage);
    s.TimePMString = ToCodePage(QString::fromStdU16String(region.pm), s.CodePage);
    if (s.TimeAMString.empty() || s.TimePMString.empty()) {
      s.TimeAMString = "AM";
      s.TimePMString = "PM";
    }
  }
  const std::string decimal = ToCodePage(QString::fromStdU16String(region.decimal), s.CodePage);
  if (decimal.size() == 1) s.DecimalSeparator = decimal[0];
  return s;
}

}  // namespace

// Where the system keeps no settings of the user's own, the locale variables say them.
TFormatSettings ProcessFormatSettings() {
  if (sys::UserRegion region; sys::UserRegionalSettings(region)) return UserFormatSettings(region);
  const TFormatSettings time = LocaleFormatSettings(Variable("LC_TIME"));
  const TFormatSettings numeric = LocaleFormatSettings(Variable("LC_NUMERIC"));
  const TFormatSettings ctype = LocaleFormatSettings(Variable("LC_CTYPE"));
  TFormatSettings s = time;
  s.DecimalSeparator = numeric.DecimalSeparator;
  s.CodePage = ctype.CodePage;
  // The AM/PM texts are held in the code page of the texts, which LC_CTYPE chooses.
  if (time.CodePage != s.CodePage) {
    for (std::string* text : {&s.TimeAMString, &s.TimePMString}) {
      std::string converted;
      if (!UnicodeToAnsi(AnsiToUnicode(*text, time.CodePage), converted, s.CodePage)) {
        s.TimeAMString = time.TimeAMString.empty() ? "" : "AM";
        s.TimePMString = time.TimePMString.empty() ? "" : "PM";
        break;
      }
      *text = converted;
    }
  }
  return s;
}

}  // namespace core
