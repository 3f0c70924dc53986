// Writes a register of N rentals for the benchmark: data.txt and types.txt as the program reads
// them (five lines per rental, CR LF after every line, Windows-1251 bytes), and data.tsv with
// the same rows, one rental per line, five tab-separated fields, LF line ends, for the standard
// tools the benchmark compares with.
//
//   prokat_datagen COUNT [FOLDER] [--today=YYYY-MM-DD] [--seed=N] [--long-prefixes]
//
// --long-prefixes: every equipment type and every full name begins with a long text that all
// share (a category's wording, a client card's), and the types carry a model number, as in a
// register kept by a chain of shops: the sorts must then tell texts apart far into them.
//
// The same count, today and seed always give the same bytes.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"

namespace {

// A small generator of our own (splitmix64), so that the bytes do not depend on the standard
// library's distributions.
class Random {
 public:
  // The seed is the whole state, so two generators with the same seed give the same sequence.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state moves on by a fixed step, and the lines below only scramble a copy of it. The
    // arithmetic is unsigned and wraps at 64 bits by definition, so the results are the same on
    // every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // lo to hi, both included.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  std::uint64_t state_;
};

// UTF-8 text to Windows-1251 bytes: ASCII and the Russian alphabet are all the lists need.
std::string ToCp1251(std::string_view utf8) {
  std::string out;
  // The result is never longer than the input: an ASCII byte stays one byte and a two-byte letter
  // becomes one.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // The lead byte gives five bits and the next byte six. For А, bytes D0 90: 0x10 shifted left
      // by 6 is 0x400, and with 0x10 from the second byte it makes 0x410.
      cp = static_cast<char32_t>(((b & 0x1F) << 6) |
                                 (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      // Reached by a sequence of three or more bytes, a stray continuation byte, or a lead byte at
      // the very end of the text. Throwing stops the program before it writes a register with
      // damaged names.
      throw std::runtime_error("unexpected character in a name list");
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0x410 && cp <= 0x44F) {  // А to я
      // Both encodings keep these 64 letters in the same order, so one offset serves: А, 0x410,
      // becomes 0xC0 and я, 0x44F, becomes 0xFF.
      out.push_back(static_cast<char>(0xC0 + (cp - 0x410)));
    } else if (cp == 0x401) {  // Ё
      // Ё and ё lie outside the alphabet's continuous block in both encodings, so each needs a
      // case of its own.
      out.push_back(static_cast<char>(0xA8));
    } else if (cp == 0x451) {  // ё
      out.push_back(static_cast<char>(0xB8));
    } else {
      throw std::runtime_error("character outside Windows-1251 in a name list");
    }
  }
  return out;
}

// Converts a whole list and keeps its order, so that an index means the same entry before and
// after.
std::vector<std::string> ToCp1251(const std::vector<std::string_view>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (auto s : list) out.push_back(ToCp1251(s));
  return out;
}

// Rentals pick a type by its index here, so adding, removing or reordering entries changes the
// register that a given seed produces. The summaries workload looks for Лыжи in the dialog's list
// and skips its timing without it.
const std::vector<std::string_view> kTypes = {"Лыжи",        "Сноуборд",     "Коньки",  "Велосипед",
                                              "Самокат",     "Ролики",       "Палатка", "Байдарка",
                                              "Горные лыжи", "Беговые лыжи", "Санки",   "Тюбинг"};

// Male forms; the female form is made by ToFemaleSurname.
const std::vector<std::string_view> kSurnames = {
    "Иванов",         "Смирнов",       "Кузнецов",    "Попов",          "Васильев",
    "Петров",         "Соколов",       "Михайлов",    "Новиков",        "Фёдоров",
    "Морозов",        "Волков",        "Алексеев",    "Лебедев",        "Семёнов",
    "Егоров",         "Павлов",        "Козлов",      "Степанов",       "Николаев",
    "Орлов",          "Андреев",       "Макаров",     "Никитин",        "Захаров",
    "Зайцев",         "Соловьёв",      "Борисов",     "Яковлев",        "Григорьев",
    "Романов",        "Воробьёв",      "Сергеев",     "Кузьмин",        "Фролов",
    "Александров",    "Дмитриев",      "Королёв",     "Гусев",          "Киселёв",
    "Ильин",          "Максимов",      "Поляков",     "Сорокин",        "Виноградов",
    "Ковалёв",        "Белов",         "Медведев",    "Антонов",        "Тарасов",
    "Жуков",          "Баранов",       "Филиппов",    "Комаров",        "Давыдов",
    "Беляев",         "Герасимов",     "Богданов",    "Осипов",         "Сидоров",
    "Матвеев",        "Титов",         "Марков",      "Миронов",        "Крылов",
    "Куликов",        "Карпов",        "Власов",      "Мельников",      "Денисов",
    "Гаврилов",       "Тихонов",       "Казаков",     "Афанасьев",      "Данилов",
    "Савельев",       "Тимофеев",      "Фомин",       "Чернов",         "Абрамов",
    "Мартынов",       "Ефимов",        "Федотов",     "Щербаков",       "Назаров",
    "Калинин",        "Исаев",         "Чернышёв",    "Быков",          "Маслов",
    "Родионов",       "Коновалов",     "Лазарев",     "Воронин",        "Климов",
    "Филатов",        "Пономарёв",     "Голубев",     "Кудрявцев",      "Прохоров",
    "Наумов",         "Потапов",       "Журавлёв",    "Овчинников",     "Трофимов",
    "Леонов",         "Соболев",       "Ермаков",     "Колесников",     "Гончаров",
    "Емельянов",      "Никифоров",     "Грачёв",      "Котов",          "Гришин",
    "Ефремов",        "Архипов",       "Громов",      "Кириллов",       "Малышев",
    "Панов",          "Моисеев",       "Румянцев",    "Акимов",         "Кондратьев",
    "Бирюков",        "Горбунов",      "Анисимов",    "Ерёмин",         "Тихомиров",
    "Галкин",         "Лукьянов",      "Михеев",      "Скворцов",       "Юдин",
    "Белоусов",       "Нестеров",      "Симонов",     "Прокофьев",      "Харитонов",
    "Князев",         "Цветков",       "Левин",       "Митрофанов",     "Воронцов",
    "Аксёнов",        "Мальцев",       "Логинов",     "Горшков",        "Савин",
    "Краснов",        "Майоров",       "Демидов",     "Елисеев",        "Рыбаков",
    "Сафонов",        "Плотников",     "Дёмин",       "Хохлов",         "Фадеев",
    "Молчанов",       "Игнатов",       "Литвинов",    "Ершов",          "Ушаков",
    "Дементьев",      "Рябов",         "Мухин",       "Калашников",     "Леонтьев",
    "Лобанов",        "Корнилов",      "Евдокимов",   "Бородин",        "Платонов",
    "Некрасов",       "Балашов",       "Бобров",      "Жданов",         "Блинов",
    "Коротков",       "Муравьёв",      "Крюков",      "Богомолов",      "Дроздов",
    "Лавров",         "Зуев",          "Петухов",     "Ларин",          "Никулин",
    "Серов",          "Терентьев",     "Зотов",       "Устинов",        "Фокин",
    "Самойлов",       "Константинов",  "Сахаров",     "Шишкин",         "Самсонов",
    "Черкасов",       "Чистяков",      "Носов",       "Спиридонов",     "Карасёв",
    "Авдеев",         "Зимин",         "Костин",      "Широков",        "Кононов",
    "Лаптев",         "Шубин",         "Третьяков",   "Преображенский", "Вознесенский",
    "Рождественский", "Воскресенский", "Колокольцев", "Благовещенский", "Покровский"};

// Picked by index, like the other lists: a change in length or order gives different names for the
// same seed. The letters must be ones ToCp1251 accepts.
const std::vector<std::string_view> kMaleNames = {
    "Александр", "Алексей",   "Анатолий",   "Андрей",    "Антон",   "Аркадий", "Артём",
    "Борис",     "Вадим",     "Валентин",   "Валерий",   "Василий", "Виктор",  "Виталий",
    "Владимир",  "Владислав", "Вячеслав",   "Геннадий",  "Георгий", "Глеб",    "Григорий",
    "Даниил",    "Денис",     "Дмитрий",    "Евгений",   "Егор",    "Иван",    "Игорь",
    "Илья",      "Кирилл",    "Константин", "Лев",       "Леонид",  "Максим",  "Матвей",
    "Михаил",    "Никита",    "Николай",    "Олег",      "Павел",   "Пётр",    "Роман",
    "Руслан",    "Святослав", "Сергей",     "Станислав", "Степан",  "Тимофей", "Фёдор",
    "Юрий",      "Ярослав"};

// Used only together with the female surnames and patronymics, so that the three parts of a name
// agree in gender.
const std::vector<std::string_view> kFemaleNames = {
    "Александра", "Алёна",   "Алина",     "Алла",     "Анастасия", "Анна",     "Антонина",
    "Валентина",  "Валерия", "Вера",      "Вероника", "Виктория",  "Галина",   "Дарья",
    "Диана",      "Евгения", "Екатерина", "Елена",    "Елизавета", "Жанна",    "Зинаида",
    "Зоя",        "Инна",    "Ирина",     "Кира",     "Ксения",    "Лариса",   "Лидия",
    "Любовь",     "Людмила", "Маргарита", "Марина",   "Мария",     "Надежда",  "Наталья",
    "Нина",       "Оксана",  "Ольга",     "Полина",   "Раиса",     "Светлана", "София",
    "Тамара",     "Татьяна", "Ульяна",    "Юлия",     "Яна"};

// Father's names as patronymic stems: stem + "ич" for a man, stem + "на" for a woman.
struct Patronymic {
  // Both forms are stored in full, because the female one does not always follow from the male by
  // a change of ending: Ильич gives Ильинична.
  std::string_view male;
  std::string_view female;
};
const std::vector<Patronymic> kPatronymics = {{"Александрович", "Александровна"},
                                              {"Алексеевич", "Алексеевна"},
                                              {"Анатольевич", "Анатольевна"},
                                              {"Андреевич", "Андреевна"},
                                              {"Антонович", "Антоновна"},
                                              {"Борисович", "Борисовна"},
                                              {"Вадимович", "Вадимовна"},
                                              {"Валентинович", "Валентиновна"},
                                              {"Валерьевич", "Валерьевна"},
                                              {"Васильевич", "Васильевна"},
                                              {"Викторович", "Викторовна"},
                                              {"Витальевич", "Витальевна"},
                                              {"Владимирович", "Владимировна"},
                                              {"Владиславович", "Владиславовна"},
                                              {"Вячеславович", "Вячеславовна"},
                                              {"Геннадьевич", "Геннадьевна"},
                                              {"Георгиевич", "Георгиевна"},
                                              {"Григорьевич", "Григорьевна"},
                                              {"Дмитриевич", "Дмитриевна"},
                                              {"Евгеньевич", "Евгеньевна"},
                                              {"Иванович", "Ивановна"},
                                              {"Игоревич", "Игоревна"},
                                              {"Ильич", "Ильинична"},
                                              {"Кириллович", "Кирилловна"},
                                              {"Константинович", "Константиновна"},
                                              {"Леонидович", "Леонидовна"},
                                              {"Максимович", "Максимовна"},
                                              {"Михайлович", "Михайловна"},
                                              {"Николаевич", "Николаевна"},
                                              {"Олегович", "Олеговна"},
                                              {"Павлович", "Павловна"},
                                              {"Петрович", "Петровна"},
                                              {"Романович", "Романовна"},
                                              {"Сергеевич", "Сергеевна"},
                                              {"Станиславович", "Станиславовна"},
                                              {"Степанович", "Степановна"},
                                              {"Фёдорович", "Фёдоровна"},
                                              {"Юрьевич", "Юрьевна"},
                                              {"Ярославович", "Ярославовна"}};

// Иванов -> Иванова, Ильин -> Ильина, Покровский -> Покровская (Windows-1251 bytes).
std::string ToFemaleSurname(std::string male) {
  // The ending is converted first, so that both sides of the comparison are Windows-1251, where
  // two letters are exactly two bytes. With UTF-8 text the lengths of 2 below would be wrong.
  const std::string iy = ToCp1251("ий");
  if (male.size() >= 2 && male.compare(male.size() - 2, 2, iy) == 0) {
    male.replace(male.size() - 2, 2, ToCp1251("ая"));
  } else {
    // Adding а suits the other endings in kSurnames, such as -ов, -ев, -ёв and -ин. A surname with
    // a different pattern would need a branch of its own.
    male += ToCp1251("а");
  }
  return male;
}

// The date-time text under Russian settings: 19.06.2015 15:44:26, 19.06.2015 9:05:03, or the
// date alone at midnight.
std::string DateTimeText(std::int64_t day, int secondOfDay) {
  // The day number is turned into the milliseconds TDateTime counts in. The time of day is left
  // out, as only the calendar date is wanted from DecodeDate.
  int y = 0, m = 0, d = 0;
  core::DecodeDate(core::TDateTime{day * core::MsPerDay}, y, m, d);
  char buf[32];
  int len = 0;
  if (secondOfDay == 0) {
    len = std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
  } else {
    // The hour has no leading zero, while minutes and seconds have two digits. For 32703 seconds:
    // 32703 / 3600 is 9, 32703 / 60 is 545 and 545 % 60 is 5, 32703 % 60 is 3, so the text ends in
    // 9:05:03.
    len = std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %d:%02d:%02d", d, m, y, secondOfDay / 3600,
                        secondOfDay / 60 % 60, secondOfDay % 60);
  }
  return std::string(buf, static_cast<std::size_t>(len));
}

// What the command line sets. The default today equals the one in the benchmark's own options;
// when one program is given another date, the other needs the same, or the summary periods fall
// elsewhere in the three years of data.
struct Options {
  // Negative means not given yet, which ParseOptions uses to tell the count from the folder. Zero
  // is a valid count: types.txt is written as usual, and data.txt and data.tsv come out empty.
  long long count = -1;
  std::string folder = ".";
  int todayY = 2025, todayM = 6, todayD = 18;
  std::uint64_t seed = 20150619;
  bool longPrefixes = false;
};

// The shared beginnings of --long-prefixes (UTF-8 here, Windows-1251 in the files).
constexpr std::string_view kTypePrefix = "Прокатный инвентарь сезона 2025 года, категория: ";
// Both beginnings pass through ToCp1251, so they may hold only ASCII and Russian letters.
constexpr std::string_view kNamePrefix = "Клиент сети пунктов проката, карта гостя: ";

// Ends the process with code 2, which a calling script can tell from the 1 that main returns when
// writing fails. Since it never returns, callers need no way out after it.
[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: prokat_datagen COUNT [FOLDER] [--today=YYYY-MM-DD] [--seed=N] "
               "[--long-prefixes]\n"
               "writes FOLDER/data.txt, FOLDER/types.txt and FOLDER/data.tsv\n");
  std::exit(2);
}

// Options may stand anywhere among the arguments. Of the arguments without a dash, the first is
// the count, the second the folder, and a third is an error.
Options ParseOptions(int argc, char** argv) {
  Options o;
  bool haveFolder = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--today=")) {
      if (std::sscanf(argv[i] + 8, "%d-%d-%d", &o.todayY, &o.todayM, &o.todayD) != 3) Usage();
    } else if (a.starts_with("--seed=")) {
      const auto s = a.substr(7);
      // A seed that does not begin with a digit, or that does not fit in 64 bits, leads to the
      // usage text.
      if (std::from_chars(s.data(), s.data() + s.size(), o.seed).ec != std::errc()) Usage();
    } else if (a == "--long-prefixes") {
      o.longPrefixes = true;
    } else if (a.starts_with("-")) {
      // This test must stay below the known options, as it rejects whatever else begins with a
      // dash. A negative count such as -5 ends here too.
      Usage();
    } else if (o.count < 0) {
      const auto r = std::from_chars(a.data(), a.data() + a.size(), o.count);
      // The number must take up the whole argument: for 100k the parser stops at the k with 100
      // read and no error, and only the comparison of r.ptr with the end catches it. A count too
      // large for the type is reported in r.ec.
      if (r.ec != std::errc() || r.ptr != a.data() + a.size() || o.count < 0) Usage();
    } else if (!haveFolder) {
      o.folder = std::string(a);
      haveFolder = true;
    } else {
      Usage();
    }
  }
  // Covers a command line that holds options only, or nothing at all.
  if (o.count < 0) Usage();
  return o;
}

// The type and the name of --long-prefixes: the shared beginning, then the text, and for a type
// a model number of 1 to 50.
void LengthenWithPrefixes(std::string& type, std::string& name, Random& rnd) {
  // Static, so that the three texts are converted once, on the first call, and not for every
  // rental.
  static const std::string typePrefix = ToCp1251(kTypePrefix);
  static const std::string namePrefix = ToCp1251(kNamePrefix);
  static const std::string model = ToCp1251(" модель ");
  // The model number takes one more draw from the generator. With the same seed, the rentals after
  // the first therefore differ from those of a register without long prefixes by more than the
  // added text.
  type = typePrefix + type + model + std::to_string(rnd.Between(1, 50));
  name = namePrefix + name;
}

// A buffered output file that it owns. Put does not report errors; the stream remembers them and
// Close throws, so a writer must call Close to know that the file is complete. The destructor only
// releases the file when an exception has skipped Close.
class Output {
 public:
  // Binary mode keeps line ends as they are given, CR LF in two of the files and LF in the third,
  // on any platform.
  Output(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
    // When the constructor throws, the destructor does not run, and there is no open file to
    // release.
    if (!f_) throw std::runtime_error(path + ": " + std::strerror(errno));
    // The buffer must be set before the first write. One mebibyte gathers the many tiny Puts, ten
    // or so for each rental and file, into few system calls.
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
  }
  ~Output() {
    if (f_) std::fclose(f_);
  }
  void Put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), f_); }
  void Put(char c) { std::fputc(c, f_); }
  void Close() {
    // The error flag is read first, since the stream can no longer be used after fclose.
    const bool failed = std::ferror(f_) != 0;
    // Closing writes out what is still in the buffer, so a full disk may show up only here, after
    // every Put seemed to succeed.
    const bool closeFailed = std::fclose(f_) != 0;
    // Cleared before the throw below, or the destructor would close the same file a second time.
    f_ = nullptr;
    if (failed || closeFailed) throw std::runtime_error(path_ + ": write failed");
  }

 private:
  std::string path_;
  std::FILE* f_;
};

}  // namespace

// Converts the lists, writes types.txt, then draws the rentals one by one and writes each to
// data.txt and data.tsv at once, so memory use does not grow with the count.
int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  try {
    // All lists are converted before the loop, so a rental costs only lookups, and a character
    // that cannot be converted stops the program before a file is created.
    const auto types = ToCp1251(kTypes);
    const auto surnames = ToCp1251(kSurnames);
    const auto maleNames = ToCp1251(kMaleNames);
    const auto femaleNames = ToCp1251(kFemaleNames);
    std::vector<std::string> femaleSurnames;
    // The female surnames are derived from the converted male ones, because ToFemaleSurname works
    // on Windows-1251 bytes.
    for (const auto& s : surnames) femaleSurnames.push_back(ToFemaleSurname(s));
    std::vector<std::string> malePatronymics, femalePatronymics;
    for (const auto& p : kPatronymics) {
      malePatronymics.push_back(ToCp1251(p.male));
      femalePatronymics.push_back(ToCp1251(p.female));
    }

    // Makes missing parent folders as well, and accepts a folder that is already there, such as
    // the default current one.
    std::filesystem::create_directories(o.folder);
    Output typesFile(o.folder + "/types.txt");
    // The types are written as they stand in the list, with --long-prefixes too: the prefix and
    // the model number go only into the rentals.
    for (const auto& t : types) {
      typesFile.Put(t);
      typesFile.Put("\r\n");
    }
    typesFile.Close();

    // Three years of starts centred on today, so that every summary period holds rentals and
    // some lie after today (never counted).
    const std::int64_t today = core::DaysFromCivil(o.todayY, o.todayM, o.todayD);
    // The span is 1096 days and 548 is half of it, so starts run from today - 548 to today + 547.
    // For 18.06.2025 that is 18.12.2023 to 17.12.2026.
    const std::int64_t firstDay = today - 548;
    const int spanDays = 3 * 365 + 1;

    // Everything random comes from this one generator, so the order of the draws is part of the
    // output: day, time, duration, price, type, name. A draw added, dropped or moved changes the
    // register for every seed. Keep each draw in its own statement too, as C++ does not fix the
    // order in which function arguments are evaluated.
    Random rnd(o.seed);
    Output data(o.folder + "/data.txt");
    Output tsv(o.folder + "/data.tsv");
    std::string name;
    for (long long i = 0; i < o.count; ++i) {
      const std::int64_t day = firstDay + rnd.Below(spanDays);
      // One start in twenty at exactly midnight, written as the date alone.
      const int second = rnd.Below(20) == 0 ? 0 : rnd.Between(1, 86399);
      const std::string when = DateTimeText(day, second);
      const std::string duration = std::to_string(rnd.Between(1, 12));
      const std::string price = std::to_string(rnd.Between(50, 1000));
      // A copy, because LengthenWithPrefixes may rewrite it and the list must stay as it is for
      // later rentals.
      std::string type = types[static_cast<std::size_t>(rnd.Below(static_cast<int>(types.size())))];
      // A full name of 20 to 40 characters (one byte each in Windows-1251).
      do {
        // Inside the loop, so a name of the wrong length is drawn again as a whole, gender
        // included. The number of draws for a rental therefore varies, but the same seed repeats
        // it exactly.
        const bool female = rnd.Below(2) == 0;
        // The return type is spelled out so that the lambda hands back a reference into the list;
        // with a deduced type it would copy the string.
        const auto pick = [&rnd](const std::vector<std::string>& v) -> const std::string& {
          return v[static_cast<std::size_t>(rnd.Below(static_cast<int>(v.size())))];
        };
        // An assignment, not an addition: it discards the text of a rejected attempt before the
        // other parts are appended.
        name = pick(female ? femaleSurnames : surnames);
        name += ' ';
        name += pick(female ? femaleNames : maleNames);
        name += ' ';
        name += pick(female ? femalePatronymics : malePatronymics);
      } while (name.size() < 20 || name.size() > 40);
      // Comes after the length check, which applies to the plain name; with the shared beginning
      // in front, no name would be within 40 characters and the loop would not end.
      if (o.longPrefixes) LengthenWithPrefixes(type, name, rnd);

      for (const std::string_view cell :
           {std::string_view(when), std::string_view(duration), std::string_view(price),
            std::string_view(type), std::string_view(name)}) {
        // The order of the cells is the record itself: a rental in data.txt is known only by its
        // five consecutive lines, start, duration, price, type and name, with no separator between
        // rentals.
        data.Put(cell);
        data.Put("\r\n");
      }
      // The same five values in the same order, so that both files describe the same rentals.
      // Nothing is escaped, as no value holds a tab or a line end.
      tsv.Put(when);
      tsv.Put('\t');
      tsv.Put(duration);
      tsv.Put('\t');
      tsv.Put(price);
      tsv.Put('\t');
      tsv.Put(type);
      tsv.Put('\t');
      tsv.Put(name);
      tsv.Put('\n');
    }
    // Closed explicitly, not left to the destructors, so that a failed write becomes an exception
    // and exit code 1.
    data.Close();
    tsv.Close();
  } catch (const std::exception& e) {
    // Files already begun stay in the folder after a failure, so the exit code, not their
    // presence, tells whether the register is complete.
    std::fprintf(stderr, "prokat_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
