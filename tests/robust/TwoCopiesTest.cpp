// Two copies of the program running in one folder: one saving while the other loads, and both
// saving at once, hundreds of times. Every operation either works or reports "I/O error 32."
// (the other copy holds the file), and "data.txt" is always one whole version.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <thread>

#include "Process.h"
#include "Support.h"
#include "common/Posix.h"
#include "common/TestMain.h"

namespace robust {
namespace {

using namespace std::chrono_literals;

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037u;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return h;
}

// The register with the first rental's name replaced, as the helper's "save COUNT MARK" does.
std::string Marked(const std::string& file, const std::string& mark) {
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) at = file.find("\r\n", at) + 2;
  return file.substr(0, at) + mark + file.substr(file.find("\r\n", at));
}

// What one copy printed: each kind of line and how often.
struct Outcome {
  std::map<std::string, int> lines;
  std::string unexpected;
};

// Reads a copy's lines to the end. A load's "ok ROWS HASH" counts as "ok" when it is one of
// the versions, else it is unexpected, as is any line but "ok", the lock's error and a save's
// answer to the question of another copy's change, "kept" or "replaced" (each
// perhaps after "load " or "save ").
Outcome Collect(Child& copy, const std::map<std::uint64_t, std::string>& versions) {
  Outcome o;
  std::string line;
  while (copy.ReadLine(line, 120s)) {
    std::string what;
    for (const char* prefix : {"load ", "save "})
      if (line.rfind(prefix, 0) == 0) what = prefix, line.erase(0, what.size());
    if (line.rfind("ok ", 0) == 0 && line.find(' ', 3) != std::string::npos) {
      const std::uint64_t hash = std::stoull(line.substr(line.rfind(' ') + 1));
      if (!versions.count(hash)) {
        o.unexpected = "a load saw no whole version: " + line;
        continue;
      }
      line = "ok";
    }
    if (line != "ok" && line != "error I/O error 32." && line != "kept" && line != "replaced")
      o.unexpected = what + line;
    ++o.lines[what + line];
  }
  if (copy.Wait() != kExitedWell) o.unexpected = "the copy did not end well";
  return o;
}

class TwoCopies : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("shared");
    original = Register(2000);
    versions = {original, Marked(original, "copy one"), Marked(original, "copy two")};
    for (const std::string& v : versions) byHash[Fnv1a(v)] = v;
  }

  // Runs the two copies with these arguments while this process reads "data.txt" over and
  // over; every read must be one of the versions.
  std::pair<Outcome, Outcome> Run(const std::vector<std::string>& first,
                                  const std::vector<std::string>& second) {
    WriteFileBytes("shared/data.txt", original);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done) {
        const std::optional<std::string> now = ReadFileBytes("shared/data.txt");
        ++reads;
        // Windows refuses to open a file that a copy holds for its save: it is there, unread.
        if (!now && std::filesystem::exists("shared/data.txt"))
          ++refused;
        else if (!now)
          badRead = "data.txt was missing";
        else if (!byHash.count(Fnv1a(*now)))
          badRead = "data.txt held " + std::to_string(now->size()) + " bytes of no version";
#ifndef PROKAT_TEST_SHARED_WRITES
        // Where a reader shuts saves out while it reads, reads back to back would leave the
        // copies no moment to save in: room is left between them.
        std::this_thread::sleep_for(2ms);
#endif
      }
    });
    // Both load before either goes on, so that a saving copy saves a whole register.
    Child a(first, "shared", true), b(second, "shared", true);
    std::string line;
    EXPECT_TRUE(a.ReadLine(line, 60s) && line == "loaded") << line;
    EXPECT_TRUE(b.ReadLine(line, 60s) && line == "loaded") << line;
    a.Go();
    b.Go();
    std::pair<Outcome, Outcome> outcome;
    std::thread readB([&] { outcome.second = Collect(b, byHash); });
    outcome.first = Collect(a, byHash);
    readB.join();
    done = true;
    watcher.join();
    EXPECT_EQ(badRead, "");
    EXPECT_EQ(outcome.first.unexpected, "");
    EXPECT_EQ(outcome.second.unexpected, "");
    const std::optional<std::string> last = ReadFileBytes("shared/data.txt");
    EXPECT_TRUE(last && byHash.count(Fnv1a(*last)));
    return outcome;
  }

  // Runs the two copies again, up to five times, until what the test needs to have seen has
  // happened (how the two interleave is up to the scheduler: on a busy machine one copy can hold
  // the file through every round of the other); every run is checked as Run checks it, and the
  // outcomes are the sums of all the runs.
  template <typename Seen>
  std::pair<Outcome, Outcome> RunUntil(const std::vector<std::string>& first,
                                       const std::vector<std::string>& second, Seen seen) {
    std::pair<Outcome, Outcome> all;
    for (int attempt = 0; attempt < 5 && !(attempt > 0 && seen(all.first, all.second)); ++attempt) {
      const auto [one, two] = Run(first, second);
      for (const auto& [line, n] : one.lines) all.first.lines[line] += n;
      for (const auto& [line, n] : two.lines) all.second.lines[line] += n;
    }
    return all;
  }

  static int Count(const Outcome& o, const std::string& line) {
    return o.lines.count(line) ? o.lines.at(line) : 0;
  }

  static void Print(const char* what, const Outcome& o) {
    std::printf("%s:", what);
    for (const auto& [line, n] : o.lines) std::printf("  %d x \"%s\"", n, line.c_str());
    std::printf("\n");
  }

  std::string original;
  std::vector<std::string> versions;
  std::map<std::uint64_t, std::string> byHash;
  std::atomic<int> reads{0}, refused{0};
  std::string badRead;
};

TEST_F(TwoCopies, OneSavingWhileTheOtherLoads) {
  const auto [saver, loader] =
      RunUntil({"save", "400", "copy one"}, {"load", "800"},
               [](const Outcome& saving, const Outcome&) { return Count(saving, "ok") > 0; });
  Print("saving copy", saver);
  Print("loading copy", loader);
  std::printf("%d reads of data.txt meanwhile, %d of them refused\n", reads.load(), refused.load());
  EXPECT_GT(Count(saver, "ok"), 0);
  RecordProperty("rounds", 1200);
}

TEST_F(TwoCopies, BothSavingAtOnce) {
  const auto [one, two] = RunUntil(
      {"save", "400", "copy one"}, {"save", "400", "copy two"},
      [](const Outcome& a, const Outcome& b) { return Count(a, "ok") + Count(b, "ok") > 0; });
  Print("first copy", one);
  Print("second copy", two);
  std::printf("%d reads of data.txt meanwhile, %d of them refused\n", reads.load(), refused.load());
  EXPECT_GT(Count(one, "ok") + Count(two, "ok"), 0);
  RecordProperty("rounds", 800);
}

// The copy that starts while the other saves: its load often meets the lock and leaves its
// table empty, and its save must then leave the register alone (showing the load's failure)
// instead of replacing it with nothing. Every save that goes through writes a whole version.
TEST_F(TwoCopies, OneStartingAndSavingWhileTheOtherSaves) {
  const auto [saver, starter] = RunUntil({"save", "400", "copy one"}, {"loadsave", "600"},
                                         [](const Outcome&, const Outcome& starting) {
                                           return Count(starting, "load error I/O error 32.") > 0 &&
                                                  Count(starting, "load ok") > 0;
                                         });
  Print("saving copy", saver);
  Print("starting copy", starter);
  std::printf("%d reads of data.txt meanwhile, %d of them refused\n", reads.load(), refused.load());
  // Both kinds of start happened: some loads met the lock, some read the register.
  EXPECT_GT(Count(starter, "load error I/O error 32."), 0);
  EXPECT_GT(Count(starter, "load ok"), 0);
  EXPECT_EQ(Count(starter, "save ok after a failed load"), 0);
  RecordProperty("rounds", 1000);
}

// Both copies load the same register; one saves its change, then the other, in either order:
// the second is asked before it replaces the first one's save, and "Нет" keeps that save, "Да"
// replaces it and keeps it as the backup. Nothing is lost without a word.
TEST_F(TwoCopies, TheSecondToSaveIsAskedBeforeReplacingTheFirstOnesSave) {
  const struct {
    bool oneFirst;
    bool yes;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oneFirst ? "copy one" : "copy two") + " first, answered " +
                 (c.yes ? "yes" : "no"));
    WriteFileBytes("shared/data.txt", original);
    std::filesystem::remove("shared/data.txt~");
    std::vector<std::string> argsOne{"save", "1", "copy one"}, argsTwo{"save", "1", "copy two"};
    if (c.yes) argsOne.push_back("yes"), argsTwo.push_back("yes");
    Child one(argsOne, "shared", true), two(argsTwo, "shared", true);
    std::string line;
    ASSERT_TRUE(one.ReadLine(line, 60s) && line == "loaded") << line;
    ASSERT_TRUE(two.ReadLine(line, 60s) && line == "loaded") << line;
    Child& first = c.oneFirst ? one : two;
    Child& second = c.oneFirst ? two : one;
    const std::string firstVersion = Marked(original, c.oneFirst ? "copy one" : "copy two");
    const std::string secondVersion = Marked(original, c.oneFirst ? "copy two" : "copy one");
    first.Go();
    EXPECT_TRUE(first.ReadLine(line, 60s) && line == "ok") << line;
    EXPECT_EQ(first.Wait(), kExitedWell);
    second.Go();
    EXPECT_TRUE(second.ReadLine(line, 60s) && line == (c.yes ? "replaced" : "kept")) << line;
    EXPECT_EQ(second.Wait(), kExitedWell);
    EXPECT_EQ(ReadFileBytes("shared/data.txt"), c.yes ? secondVersion : firstVersion);
    EXPECT_EQ(ReadFileBytes("shared/data.txt~"), c.yes ? firstVersion : original);
  }
}

}  // namespace
}  // namespace robust
