#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/TestMain.h"
#include "core/Errors.h"
#include "core/FaultInjection.h"
#include "core/TextFile.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Reads every line, asking for the end before each one.
Lines ReadLines(const char* name) {
  TextFile f(name);
  f.Reset();
  Lines lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  f.Close();
  return lines;
}

// Reads as the rental loader does: the end is asked for only before each group of five.
Lines ReadRentals(const char* name) {
  TextFile f(name);
  f.Reset();
  Lines cells;
  while (!f.Eof())
    for (int k = 0; k < 5; ++k) cells.push_back(f.ReadLn());
  f.Close();
  return cells;
}

void WriteLines(const char* name, const Lines& lines) {
  TextFile f(name);
  f.Rewrite();
  for (const std::string& line : lines) f.WriteLn(line);
  f.Close();
}

std::set<std::string> Entries(const char* folder = ".") {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

struct IoFailure {
  int code = 0;
  std::string message;
};

template <typename F>
IoFailure InOutErrorOf(F&& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return {e.ErrorCode(), e.Message()};
  }
  return {0, "(no error)"};
}

// Runs body in a child process and returns its exit status (body's result).
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int result = 99;
    try {
      result = body();
    } catch (...) {
      result = 98;
    }
    _exit(result);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
}

// Another process that holds a file open, for reading or for writing, until it is destroyed.
class Holder {
 public:
  Holder(const char* name, bool forWriting) {
    int ready[2], quit[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(quit), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(quit[1]);  // so that the parent's close ends the wait below
      char c = 'R';
      {
        TextFile f(name);
        try {
          forWriting ? f.Rewrite() : f.Reset();
        } catch (...) {
          c = 'E';
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(quit[0], &c, 1);
      }  // an unfinished write is discarded here
      _exit(0);
    }
    close(ready[1]);
    close(quit[0]);
    quit_ = quit[1];
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    held_ = c == 'R';
  }
  ~Holder() {
    close(quit_);
    waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int quit_ = -1;
  bool held_ = false;
};

TEST(TextFileTest, LineBreaksCarriageReturnsAndCtrlZ) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a\rb\r\n", {"ab"}},  // a lone CR is dropped, not a break
      {"a\r\r\n", {"a"}},
      {"\rx\r", {"x"}},
      {"a\r\nb", {"a", "b"}},  // the last line without a break
      {"", {}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"  a  \r\n", {"  a  "}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},  // Ctrl-Z where the end is tested ends the file
      {"\x1a", {}},
      {"ab\x1a"
       "cd\r\nef\r\n",
       {"ab", "ef"}},  // inside a line it ends the line's text
      {"ab\x1a\r\n\x1a"
       "x",
       {"ab"}},
      {"\xCF\xF0\xEE\xEA\xE0\xF2\r\n\xC0\xE1\xE2\r\n",
       {"\xCF\xF0\xEE\xEA\xE0\xF2", "\xC0\xE1\xE2"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("data.txt", c.bytes);
    EXPECT_EQ(ReadLines("data.txt"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST(TextFileTest, RentalGroupsAskForTheEndOnlyBeforeEachRental) {
  const std::string rental = "19.06.2015 15:44:26\r\n3\r\n150\r\nЛыжи\r\nИванов\r\n";
  const struct {
    std::string bytes;
    Lines cells;
  } cases[] = {
      {rental, {"19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов"}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5", "6", "7", "", "", ""}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n\r\n", {"1", "2", "3", "4", "5", "", "", "", "", ""}},
      {"1\r\n2\r\n3\r\n4\r\n5", {"1", "2", "3", "4", "5"}},
      {"1\n2\n3\n4\n5\n", {"1", "2", "3", "4", "5"}},
      {rental + "\x1a" + rental, {"19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов"}},
      // Inside a rental a Ctrl-Z is not where the end is tested: it only cuts its line.
      {"1\r\n2\r\n\x1a"
       "3\r\n4\r\n5\r\n",
       {"1", "2", "", "4", "5"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("data.txt", c.bytes);
    EXPECT_EQ(ReadRentals("data.txt"), c.cells) << ::testing::PrintToString(c.bytes);
  }
}

TEST(TextFileTest, ReadingPastTheEndGivesEmptyTexts) {
  WriteFileBytes("data.txt", "only\r\n");
  TextFile f("data.txt");
  f.Reset();
  EXPECT_EQ(f.ReadLn(), "only");
  EXPECT_TRUE(f.Eof());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ReadLn(), "");
  EXPECT_TRUE(f.Eof());
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

TEST(TextFileTest, LinesHaveNoLengthLimitAndCrossTheReadBuffer) {
  const std::size_t mib = std::size_t{1} << 20;
  const Lines lines = {std::string(300, 'x'), std::string(mib, 'y'), "short",
                       std::string(3 * mib + 17, '\xE9'), ""};
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);

  // CR as the last byte of one read, LF as the first of the next.
  WriteFileBytes("data.txt", std::string(mib - 1, 'a') + "\r\nb\r\n");
  EXPECT_EQ(ReadLines("data.txt"), (Lines{std::string(mib - 1, 'a'), "b"}));
  // Ctrl-Z as the first byte of the next read, where the end is tested.
  WriteFileBytes("data.txt", std::string(mib - 2, 'a') + "\r\n\x1a" + "b\r\n");
  EXPECT_EQ(ReadLines("data.txt"), (Lines{std::string(mib - 2, 'a')}));
}

TEST(TextFileTest, ManyShortLinesReadInOrder) {
  Lines lines;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) {
    lines.push_back(std::to_string(i));
    bytes += lines.back() + (i % 3 ? "\r\n" : "\n");
  }
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);
}

// The reader looks for line breaks 64 bytes at a time and reads the file 1 MiB at a time, the
// writer copies short lines by fixed-size moves: lines of every length up to a few windows,
// their breaks, lone CRs and Ctrl-Z at every offset in a window and across the buffer's ends.
TEST(TextFileTest, LinesOfEveryLengthAndEveryBreakAtAnyOffset) {
  Lines lines;
  std::string bytes;
  for (int i = 0; bytes.size() < (std::size_t{5} << 19); ++i) {
    std::string text;
    for (int k = 0; k < i % 141; ++k) text += static_cast<char>('a' + (i + k) % 26);
    std::string written = text;
    if (i % 7 == 3) written.insert(written.size() / 2, "\r");  // dropped
    // Ctrl-Z ends the line's text (first in a line, where the end is tested, it ends the file).
    if (i % 11 == 5 && !text.empty()) written += std::string("\x1a") + "cut";
    bytes += written + (i % 3 == 0 ? "\n" : "\r\n");
    lines.push_back(text);
  }
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);

  // Written back: each line then CR LF, also across the ends of the writer's buffer.
  WriteLines("data.txt", lines);
  std::string saved;
  for (const auto& line : lines) saved += line + "\r\n";
  EXPECT_EQ(ReadFileBytes("data.txt"), saved);
}

// The reader asks for more bytes wherever a line, a CR LF pair or a Ctrl-Z happens to lie: a
// reading a few bytes at a time (testing::SetFileSizes) gives what one read of all gives.
TEST(TextFileTest, ReadingAFewBytesAtATimeGivesTheSameLines) {
  std::mt19937 random(20261222);
  const char* const pieces[] = {"a", "bcd", "\r\n", "\n", "\r", "\x1a", "\r\n\x1a", ""};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    for (int n = static_cast<int>(random() % 300); n > 0; --n)
      bytes += pieces[random() % std::size(pieces)];
    WriteFileBytes("data.txt", bytes);
    const Lines lines = ReadLines("data.txt"), rentals = ReadRentals("data.txt");
    const std::size_t read = 1 + random() % 70;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(read) + " bytes a read");
    testing::SetFileSizes({.read = read});
    EXPECT_EQ(ReadLines("data.txt"), lines);
    EXPECT_EQ(ReadRentals("data.txt"), rentals);
    testing::SetFileSizes({});
    if (HasFailure()) break;
  }
}

TEST(TextFileTest, WritingPutsCrLfAfterEveryLineAndReplacesTheFileAtClose) {
  WriteFileBytes("data.txt", "old\r\n");
  TextFile f("data.txt");
  f.Rewrite();
  f.WriteLn("19.06.2015 15:44:26");
  f.WriteLn("");
  f.WriteLn("\xCB\xFB\xE6\xE8 ");
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");  // nothing reaches the target before Close
  f.Close();
  EXPECT_EQ(ReadFileBytes("data.txt"), "19.06.2015 15:44:26\r\n\r\n\xCB\xFB\xE6\xE8 \r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt"}));

  WriteLines("empty.txt", {});
  EXPECT_EQ(ReadFileBytes("empty.txt"), "");
}

TEST(TextFileTest, WrittenLinesReadBackByteForByte) {
  std::string every;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 26) every += static_cast<char>(b);
  const Lines lines = {every, "", std::string(3 << 20, 'z'), "  x  ", "\xC0\xFF"};
  WriteLines("data.txt", lines);
  EXPECT_EQ(ReadLines("data.txt"), lines);
  // A file in the saved form survives loading and saving unchanged.
  const std::string before = *ReadFileBytes("data.txt");
  WriteLines("data.txt", ReadLines("data.txt"));
  EXPECT_EQ(ReadFileBytes("data.txt"), before);
}

TEST(TextFileTest, AnUnfinishedWriteLeavesTheTargetAlone) {
  WriteFileBytes("data.txt", "old\r\n");
  {
    TextFile f("data.txt");
    f.Rewrite();
    f.WriteLn("new");
  }
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt"}));
  {
    TextFile f("fresh.txt");
    f.Rewrite();
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt"}));
}

TEST(TextFileTest, TheReplacedFileKeepsItsPermissionsAndSymbolicLinksStay) {
  WriteFileBytes("data.txt", "old\r\n");
  fs::permissions("data.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteLines("data.txt", {"new"});
  EXPECT_EQ(fs::status("data.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory("real");
  WriteFileBytes("real/types.txt", "old\r\n");
  fs::create_symlink("real/types.txt", "types.txt");
  WriteLines("types.txt", {"Лыжи"});
  EXPECT_TRUE(fs::is_symlink("types.txt"));
  EXPECT_EQ(ReadFileBytes("real/types.txt"), "Лыжи\r\n");
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"types.txt"}));

  fs::create_symlink("real/missing.txt", "dangling.txt");
  WriteLines("dangling.txt", {"x"});
  EXPECT_TRUE(fs::is_symlink("dangling.txt"));
  EXPECT_EQ(ReadFileBytes("real/missing.txt"), "x\r\n");
}

// A failed write leaves the old file as it was and no temporary file behind.
void ExpectUntouched(const char* folder, const std::set<std::string>& entries,
                     const char* file = nullptr, const char* bytes = nullptr) {
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Entries(folder), entries);
  if (file) {
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
}

TEST(TextFileTest, OpeningFailuresCarryTheirCodesAndMessages) {
  const std::string longName(300, 'n');
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::string name;
    bool forWriting;
    int code;
    const char* message;
  } cases[] = {
      {"missing file", [] {}, "data.txt", false, 2, "File not found"},
      {"missing folder", [] {}, "nowhere/data.txt", false, 2, "File not found"},
      {"empty name", [] {}, "", false, 3, "Invalid filename"},
      {"empty name, writing", [] {}, "", true, 3, "Invalid filename"},
      {"name too long", [] {}, longName, false, 3, "Invalid filename"},
      {"name too long, writing", [] {}, longName, true, 3, "Invalid filename"},
      {"file under a file", [] { WriteFileBytes("plain", "x"); }, "plain/data.txt", false, 3,
       "Invalid filename"},
      {"no read permission",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         fs::permissions("data.txt", fs::perms::owner_write);
       },
       "data.txt", false, 5, "File access denied"},
      {"read-only file",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         fs::permissions("data.txt", fs::perms::owner_read | fs::perms::group_read);
       },
       "data.txt", true, 5, "File access denied"},
      {"folder in the file's place, reading", [] { fs::create_directory("data.txt"); }, "data.txt",
       false, 5, "File access denied"},
      {"folder in the file's place, writing", [] { fs::create_directory("data.txt"); }, "data.txt",
       true, 5, "File access denied"},
      {"pipe in the file's place, writing", [] { ASSERT_EQ(mkfifo("data.txt", 0644), 0); },
       "data.txt", true, 5, "File access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("data.txt");
    fs::remove_all("plain");
    c.setUp();
    const auto before = Entries();
    const auto content = fs::is_regular_file("data.txt") ? ReadFileBytes("data.txt") : std::nullopt;
    TextFile f(c.name);
    const IoFailure failure = InOutErrorOf([&] { c.forWriting ? f.Rewrite() : f.Reset(); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, c.message);
    EXPECT_FALSE(f.IsOpen());
    fs::permissions("data.txt", fs::perms::owner_all, fs::perm_options::add,
                    *std::make_unique<std::error_code>());
    EXPECT_EQ(Entries(), before);
    if (content) {
      EXPECT_EQ(ReadFileBytes("data.txt"), content);
    }
  }
}

// A socket named name, left behind in the folder as a program that ended leaves one.
void MakeSocket(const char* name) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(s);
}

// What kind of thing a name is, without following a symbolic link, and where a link points.
std::string KindOf(const char* name) {
  struct stat st;
  if (lstat(name, &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(name).string();
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISREG(st.st_mode)) return "file";
  return "other";
}

// A pipe, a socket or a device as the file, directly or through a symbolic link, and also when
// one takes the plain file's place between the checks and the open: refused at once, as a
// folder is, with nothing read from it and nothing in the folder changed.
TEST(TextFileTest, OnlyPlainFilesAreReadOrReplaced) {
  static std::function<void()> swap;  // run by the hook just before the first open
  const struct {
    const char* what;
    std::function<void()> setUp;
    const char* name;
  } cases[] = {
      {"a pipe nobody writes", [] { ASSERT_EQ(mkfifo("data.txt", 0644), 0); }, "data.txt"},
      {"a socket", [] { MakeSocket("data.txt"); }, "data.txt"},
      {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "data.txt"); }, "data.txt"},
      {"a link to a pipe",
       [] {
         ASSERT_EQ(mkfifo("pipe", 0644), 0);
         fs::create_symlink("pipe", "data.txt");
       },
       "data.txt"},
      {"/dev/null by its name", [] {}, "/dev/null"},
      {"a pipe in the file's place just before the open",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         swap = [] {
           fs::remove("data.txt");
           mkfifo("data.txt", 0644);
         };
       },
       "data.txt"},
      {"a socket in the file's place just before the open",
       [] {
         WriteFileBytes("data.txt", "old\r\n");
         swap = [] {
           fs::remove("data.txt");
           MakeSocket("data.txt");
         };
       },
       "data.txt"},
  };
  for (const bool forWriting : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (forWriting ? ", writing" : ", reading"));
      fs::remove("data.txt");
      fs::remove("pipe");
      swap = nullptr;
      c.setUp();
      SetFaultHook([](SysCall call) {
        if (call == SysCall::Open && swap) std::exchange(swap, nullptr)();
        return 0;
      });
      const std::string kind = swap ? "pipe" : KindOf(c.name);
      const auto before = Entries();
      TextFile f(c.name);
      const IoFailure failure = InOutErrorOf([&] { forWriting ? f.Rewrite() : f.Reset(); });
      SetFaultHook(nullptr);
      EXPECT_EQ(failure.code, 5);
      EXPECT_EQ(failure.message, "File access denied");
      EXPECT_FALSE(f.IsOpen());
      EXPECT_EQ(Entries(), before);
      if (std::string(c.what).find("socket in") == std::string::npos) {
        EXPECT_EQ(KindOf(c.name), kind);
      }
    }
}

// Bytes waiting in a pipe named as the file stay there: the pipe is not read.
TEST(TextFileTest, APipeWithBytesWaitingIsNotRead) {
  ASSERT_EQ(mkfifo("data.txt", 0644), 0);
  const int pipe = open("data.txt", O_RDWR | O_NONBLOCK);  // keeps it open for both ends
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(write(pipe, "a\r\nb\r\n", 6), 6);
  TextFile f("data.txt");
  EXPECT_EQ(InOutErrorOf([&] { f.Reset(); }).code, 5);
  char buffer[16];
  EXPECT_EQ(read(pipe, buffer, sizeof buffer), 6);
  close(pipe);
}

// The temporary files that killed saves left: a save removes those of the file it replaces
// whose writer no longer runs, and nothing else. A process that ended stands for a killed
// save; one that still runs, for a copy still writing.
class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    dead = std::to_string(child);
    ASSERT_EQ(pipe(quit), 0);
    liveChild = fork();
    if (liveChild == 0) {
      char c;
      close(quit[1]);
      (void)!read(quit[0], &c, 1);
      _exit(0);
    }
    close(quit[0]);
    live = std::to_string(liveChild);
  }
  void TearDown() override {
    SetFaultHook(nullptr);
    close(quit[1]);
    waitpid(liveChild, nullptr, 0);
  }
  std::string Temp(const std::string& pid, int n, const char* base = "data.txt") {
    return std::string(".") + base + "." + pid + "." + std::to_string(n) + ".tmp";
  }
  std::string dead, live;
  pid_t liveChild = -1;
  int quit[2] = {-1, -1};
};

TEST_F(Leftovers, ASaveRemovesThoseOfEndedWritersOfItsFileAndNothingElse) {
  const std::string self = std::to_string(getpid());
  const std::set<std::string> removed = {Temp(dead, 0), Temp(dead, 17)};
  const std::set<std::string> kept = {
      Temp(live, 0),                 // a copy still writing
      Temp(self, 99),                // this process's own
      Temp(dead, 1),                 // locked: a writer this process cannot see
      Temp(dead, 0, "types.txt"),    // another file's
      Temp(dead, 0, "data"),         // another file's
      ".data.txt." + dead + ".tmp",  // names a save never makes
      ".data.txt.x.0.tmp",
      ".data.txt.0" + dead + ".0.tmp",
      ".data.txt." + dead + ".0.tmp~",
      "data.txt." + dead + ".0.tmp",
      ".data.txt." + dead + ".0.1.tmp",
      "keep.txt",
  };
  for (const std::string& name : removed) WriteFileBytes(name.c_str(), "old\r\n");
  for (const std::string& name : kept) WriteFileBytes(name.c_str(), "old\r\n");
  // Named like a leftover, but no plain file: a folder, a pipe, a link (to a file kept).
  const std::set<std::string> odd = {Temp(dead, 2), Temp(dead, 3), Temp(dead, 4)};
  fs::create_directory(Temp(dead, 2));
  ASSERT_EQ(mkfifo(Temp(dead, 3).c_str(), 0644), 0);
  fs::create_symlink("keep.txt", Temp(dead, 4));
  const int lock = open(Temp(dead, 1).c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  WriteFileBytes("data.txt", "old\r\n");

  std::set<std::string> all = kept;
  all.insert(removed.begin(), removed.end());
  all.insert(odd.begin(), odd.end());
  all.insert("data.txt");
  // Reading removes nothing, nor does a save that is refused (the file is held).
  EXPECT_EQ(ReadLines("data.txt"), Lines{"old"});
  {
    Holder reader("data.txt", false);
    ASSERT_TRUE(reader.Held());
    TextFile f("data.txt");
    EXPECT_EQ(InOutErrorOf([&] { f.Rewrite(); }).code, 32);
  }
  EXPECT_EQ(Entries(), all);

  WriteLines("data.txt", {"new"});
  std::set<std::string> after = all;
  for (const std::string& name : removed) after.erase(name);
  EXPECT_EQ(Entries(), after);
  EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(name.c_str()), "old\r\n") << name;
  close(lock);
  // Unlocked, the last one of an ended writer goes with the next save.
  WriteLines("data.txt", {"newer"});
  after.erase(Temp(dead, 1));
  EXPECT_EQ(Entries(), after);
}

TEST_F(Leftovers, ThoseOfTheReplacedFileGoInItsFolderAndAFailedRemovalFailsNoSave) {
  fs::create_directory("real");
  fs::create_symlink("real/data.txt", "data.txt");  // the file replaced lies in real/
  WriteFileBytes("real/data.txt", "old\r\n");
  WriteFileBytes(("real/" + Temp(dead, 0)).c_str(), "old\r\n");
  WriteFileBytes(Temp(dead, 1).c_str(), "old\r\n");  // beside the link: no save's
  SetFaultHook([](SysCall call) { return call == SysCall::Unlink ? EPERM : 0; });
  WriteLines("data.txt", {"new"});  // the removal fails: the save goes through all the same
  SetFaultHook(nullptr);
  EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"data.txt", Temp(dead, 0)}));
  WriteLines("data.txt", {"newer"});
  EXPECT_EQ(Entries("real"), std::set<std::string>{"data.txt"});
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "real", Temp(dead, 1)}));
}

TEST(TextFileTest, AReadOnlyFolderRefusesTheWriteAtOnce) {
  fs::create_directory("ro");
  WriteFileBytes("ro/data.txt", "old\r\n");
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  for (const char* name : {"ro/data.txt", "ro/new.txt"}) {
    TextFile f(name);
    const IoFailure failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, 5) << name;
    EXPECT_EQ(failure.message, "File access denied");
  }
  ExpectUntouched("ro", {"data.txt"}, "ro/data.txt", "old\r\n");
}

TEST(TextFileTest, ALockHeldByAnotherProcessIsError32) {
  WriteFileBytes("data.txt", "old\r\n");
  {
    Holder reader("data.txt", false);
    ASSERT_TRUE(reader.Held());
    EXPECT_EQ(ReadLines("data.txt"), Lines{"old"});  // readers share
    TextFile f("data.txt");
    const IoFailure failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, 32);
    EXPECT_EQ(failure.message, "I/O error 32");
    ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
  }
  {
    Holder writer("data.txt", true);
    ASSERT_TRUE(writer.Held());
    TextFile f("data.txt");
    IoFailure failure = InOutErrorOf([&] { f.Reset(); });
    EXPECT_EQ(failure.code, 32);
    EXPECT_EQ(failure.message, "I/O error 32");
    failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, 32);
  }
  // Once the other process is gone the file is free again, and its unfinished write left
  // nothing behind.
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
  WriteLines("data.txt", {"new"});
  EXPECT_EQ(ReadLines("data.txt"), Lines{"new"});
}

TEST(TextFileTest, TooManyOpenFilesIsError4) {
  WriteFileBytes("data.txt", "old\r\n");
  const int status = InChild([] {
    // Meet the exception type once while descriptors are left: a sanitizer's first type check
    // of a class reads /proc, which would fail below.
    (void)InOutErrorOf([] { throw EInOutError(4); });
    rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    while (dup(0) >= 0) {
    }
    if (errno != EMFILE) return 11;
    for (bool writing : {false, true}) {
      TextFile f("data.txt");
      const IoFailure failure = InOutErrorOf([&] { writing ? f.Rewrite() : f.Reset(); });
      if (failure.code != 4 || failure.message != "Too many open files") return 12 + writing;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
}

TEST(TextFileTest, AFullDiskDuringWritingIsError112AndKeepsTheOldFile) {
  WriteFileBytes("data.txt", "old\r\n");
  // The file-size limit stands in for a full disk: write() then fails with EFBIG.
  const int status = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    TextFile f("data.txt");
    f.Rewrite();
    const IoFailure failure = InOutErrorOf([&] {
      for (int i = 0; i < 1000; ++i) f.WriteLn("19.06.2015 15:44:26");
      f.Close();
    });
    if (failure.code != 112 || failure.message != "I/O error 112") return 11;
    if (f.IsOpen()) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0);
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
}

// The fault hook: fails the chosen call with the chosen errno, after letting `skip` of them
// through.
SysCall failCall;
int failErrno = 0;
int failSkip = 0;
int FailChosenCall(SysCall call) {
  if (call != failCall) return 0;
  return failSkip-- > 0 ? 0 : failErrno;
}

class FaultTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFaultHook(nullptr); }
  static void Inject(SysCall call, int err, int skip = 0) {
    failCall = call;
    failErrno = err;
    failSkip = skip;
    SetFaultHook(&FailChosenCall);
  }
};

TEST_F(FaultTest, AFailureAtAnyStepOfASaveKeepsTheOldFile) {
  const struct {
    const char* what;
    SysCall call;
    int err;
    int skip;
    int code;
  } cases[] = {
      {"write", SysCall::Write, EIO, 0, 1117},
      {"write, disk full", SysCall::Write, ENOSPC, 1, 112},
      {"fsync", SysCall::Fsync, EIO, 0, 1117},
      {"close", SysCall::Close, EIO, 0, 1117},
      {"rename", SysCall::Rename, EXDEV, 0, 10000 + EXDEV},
      {"creating the temporary file", SysCall::Open, ENOSPC, 1, 112},
      {"lock", SysCall::Flock, EWOULDBLOCK, 0, 32},
      {"permissions", SysCall::Fchmod, EPERM, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("data.txt", "old\r\n");
    TextFile f("data.txt");
    Inject(c.call, c.err, c.skip);
    const IoFailure failure = InOutErrorOf([&] {
      f.Rewrite();
      for (int i = 0; i < 100000; ++i) f.WriteLn("19.06.2015 15:44:26");
      f.Close();
    });
    SetFaultHook(nullptr);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, InOutErrorMessage(c.code));
    EXPECT_FALSE(f.IsOpen());
    ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
    // The failing path released the lock: the file can be written again at once.
    WriteLines("data.txt", {"ok"});
    EXPECT_EQ(ReadFileBytes("data.txt"), "ok\r\n");
  }
}

TEST_F(FaultTest, AReadFailureReleasesTheFile) {
  WriteFileBytes("data.txt", "1\r\n2\r\n");
  TextFile f("data.txt");
  f.Reset();
  Inject(SysCall::Read, EIO);
  const IoFailure failure = InOutErrorOf([&] { f.ReadLn(); });
  SetFaultHook(nullptr);
  EXPECT_EQ(failure.code, 1117);
  EXPECT_EQ(failure.message, "I/O error 1117");
  EXPECT_FALSE(f.IsOpen());
  WriteLines("data.txt", {"new"});  // no lock is left behind
  EXPECT_EQ(ReadLines("data.txt"), Lines{"new"});
}

TEST(TextFileTest, CallsOnAFileInTheWrongStateFail) {
  WriteFileBytes("data.txt", "x\r\n");
  TextFile f("data.txt");
  EXPECT_EQ(InOutErrorOf([&] { f.ReadLn(); }).code, 103);
  EXPECT_EQ(InOutErrorOf([&] { f.WriteLn("x"); }).code, 103);
  EXPECT_EQ(InOutErrorOf([&] { f.Eof(); }).code, 103);
  f.Close();  // closing a closed file does nothing
  f.Reset();
  EXPECT_EQ(InOutErrorOf([&] { f.WriteLn("x"); }).code, 105);
  f.Rewrite();  // closes the reading first
  EXPECT_EQ(InOutErrorOf([&] { f.ReadLn(); }).code, 104);
  EXPECT_EQ(InOutErrorOf([&] { f.Eof(); }).code, 104);
  f.Close();
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
}

}  // namespace
}  // namespace core
