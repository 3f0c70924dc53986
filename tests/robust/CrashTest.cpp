// The program killed (SIGKILL, TerminateProcess) at a random moment while it saves a register of
// 100,000 rentals, hundreds of times: afterwards "data.txt" is always the old file or the new one,
// byte for byte, never a mix, a truncated file or no file, and its backup "data.txt~" is a
// whole version too: once the new file is in place, always the one it replaced. The temporary files
// killed saves leave go with the next save, which never removes that of a copy still saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "Process.h"
#include "Support.h"
#include "common/FileKinds.h"
#include "common/TestMain.h"

namespace robust {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The old file without its first rental: what the helper's save writes.
std::string WithoutFirstRental(const std::string& file) {
  std::size_t at = 0;
  for (int i = 0; i < 5; ++i) at = file.find("\r\n", at) + 2;
  return file.substr(at);
}

// The temporary files of saves in folder: every name but data.txt and its backup.
std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != "data.txt" && entry.path().filename() != "data.txt~")
      names.push_back(entry.path().filename().string());
  return names;
}

std::optional<std::string> FileIn(const std::filesystem::path& folder, const char* name) {
  return ReadFileBytes((folder / name).string().c_str());
}

TEST(Crash, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string oldFile = Register(100000);
  const std::string newFile = WithoutFirstRental(oldFile);

  // How long one save takes here, so that the kills spread over whole saves.
  std::filesystem::create_directory("probe");
  WriteFileBytes("probe/data.txt", oldFile);
  Clock::duration save{};
  {
    Child probe({"save", "3"}, "probe");
    std::string line;
    ASSERT_TRUE(probe.ReadLine(line, 60s));
    ASSERT_EQ(line, "loaded");
    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(probe.ReadLine(line, 60s));
      ASSERT_EQ(line, "ok");
    }
    save = (Clock::now() - start) / 3;
    EXPECT_EQ(probe.Wait(), kExitedWell);
  }
  ASSERT_EQ(FileIn("probe", "data.txt"), newFile);
  const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(save).count();

  // Several copies at once, each in its own folder, until enough kills or the time is up.
  constexpr int kWanted = 300;
  const auto deadline = Clock::now() + 45s;
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 6u));
  std::atomic<int> rounds{0}, sawOld{0}, sawNew{0}, tempsLeft{0}, duringLoad{0}, mostTemps{0},
      leftAtTheEnd{0}, backupOld{0}, backupNew{0}, backupNone{0};
  std::mutex failuresMutex;
  std::vector<std::string> failures;
  const auto fail = [&](std::string what) {
    std::lock_guard<std::mutex> lock(failuresMutex);
    failures.push_back(std::move(what));
  };

  const auto work = [&](int w) {
    const std::filesystem::path folder = "copy" + std::to_string(w);
    std::filesystem::create_directory(folder);
    std::mt19937 random(20150619u + static_cast<unsigned>(w));
    long long paceUs = saveUs;
    // The killed copies whose temporary files lie here, held: a process id named by one must
    // not become a running process's (ChildProcess::Wait).
    std::vector<std::unique_ptr<Child>> killed;
    while (Clock::now() < deadline && rounds.load() < kWanted) {
      WriteFileBytes((folder / "data.txt").string().c_str(), oldFile);
      Child& copy = *killed.emplace_back(
          std::make_unique<Child>(std::vector<std::string>{"save", "0"}, folder.string()));
      std::string line;
      // One kill in ten lands while the copy starts and loads. The others come after it has
      // loaded, half of them after its first save too, at a random moment within one save's
      // time: the copy saves back to back, so each lands somewhere in a save. The time of a
      // save is taken afresh from the copy's own pace, which a busy machine slows down.
      const auto choice = static_cast<unsigned>(random() % 20);
      if (choice < 2) {
        ++duringLoad;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 200000));
      } else {
        if (!copy.ReadLine(line, 60s) || line != "loaded") {
          fail("the copy did not load: " + line);
          return;
        }
        if (choice % 2 == 0) {
          const auto start = Clock::now();
          if (!copy.ReadLine(line, 60s) || line != "ok") {
            fail("the copy did not save: " + line);
            return;
          }
          paceUs =
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(random() % static_cast<unsigned>(paceUs + 1)));
      }
      copy.Kill();
      const ChildEnd end = copy.Wait();
      if (end != kKilled) {
        fail("the copy ended by itself, status " + std::to_string(end.status));
        return;
      }
      const std::optional<std::string> now = FileIn(folder, "data.txt");
      if (now == oldFile)
        ++sawOld;
      else if (now == newFile)
        ++sawNew;
      else
        fail("round " + std::to_string(rounds.load()) + ": data.txt is " +
             (now ? std::to_string(now->size()) + " bytes of neither version" : "missing"));
      // The backup: none before the folder's first save, else a whole version; the old file
      // once the new one has replaced it (or the new one, after a later save of it).
      const std::optional<std::string> backup = FileIn(folder, "data.txt~");
      if (!backup)
        ++backupNone;
      else if (backup == oldFile)
        ++backupOld;
      else if (backup == newFile)
        ++backupNew;
      else
        fail("round " + std::to_string(rounds.load()) + ": data.txt~ is " +
             std::to_string(backup->size()) + " bytes of neither version");
      if (now == newFile && !backup) fail("the new file is in place without a backup");
      // A killed save leaves its temporary file, hidden; nothing can remove it at that moment.
      // The next copy's save removes it: they never pile up.
      for (const std::string& name : Temporaries(folder))
        if (!HiddenFile(folder / name)) fail("a temporary file in sight: " + name);
      const int temps = static_cast<int>(Temporaries(folder).size());
      tempsLeft += temps;
      for (int most = mostTemps.load(); temps > most;) mostTemps.compare_exchange_weak(most, temps);
      ++rounds;
      const std::vector<std::string> left = Temporaries(folder);
      std::erase_if(killed, [&](const std::unique_ptr<Child>& c) {
        const std::string id = "." + std::to_string(c->Id()) + ".";
        return std::none_of(left.begin(), left.end(), [&](const std::string& name) {
          return name.find(id) != std::string::npos;
        });
      });
    }
    leftAtTheEnd += static_cast<int>(Temporaries(folder).size());
    // One more save after the kills removes every temporary file they left.
    {
      Child last({"save", "1", "last"}, folder.string());
      std::string load, saved;
      if (!last.ReadLine(load, 60s) || !last.ReadLine(saved, 60s) || saved != "ok" ||
          last.Wait() != kExitedWell) {
        fail("the last save did not go through: " + load + " / " + saved);
        return;
      }
      if (!Temporaries(folder).empty())
        fail("the last save left " + std::to_string(Temporaries(folder).size()) +
             " temporary files in " + folder.string());
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      try {
        work(w);
      } catch (const std::exception& e) {  // a copy that could not be started
        fail(e.what());
      }
    });
  for (std::thread& t : threads) t.join();

  EXPECT_TRUE(failures.empty()) << failures.front();
  std::printf(
      "%d kills (%d while loading), data.txt old %d times, new %d times; data.txt~ old %d "
      "times, new %d times, not yet made %d times; %d temporary "
      "files seen after the kills, at most %d at once in a folder; %d left after the last kills, "
      "none after one more save; one save took %lld us\n",
      rounds.load(), duringLoad.load(), sawOld.load(), sawNew.load(), backupOld.load(),
      backupNew.load(), backupNone.load(), tempsLeft.load(), mostTemps.load(), leftAtTheEnd.load(),
      static_cast<long long>(saveUs));
  RecordProperty("kills", rounds.load());
  EXPECT_GE(rounds.load(), 20);
  // Kills landed both before and after a save completed, and some in the middle of one.
  EXPECT_GT(sawOld.load(), 0);
  EXPECT_GT(sawNew.load(), 0);
  EXPECT_GT(tempsLeft.load(), 0);
  EXPECT_GT(backupOld.load(), 0);
  // The copy killed in a save leaves its own file, having removed the one before, and, killed
  // between the backup's link and its rename, that second name too; one killed while it loads
  // leaves what the one before left: never more than those two.
  EXPECT_LE(mostTemps.load(), 2);
}

// Without hard links the backup is a copy: the program killed just before each system call of
// its save in turn, "data.txt" is always there, the old file or the new one, and "data.txt~"
// the backup before or the old file, each whole; once the new file is in place, its backup is
// the old file.
TEST(Crash, WithoutHardLinksAKillAtAnyStepOfTheSaveLeavesTheRegisterAndItsBackupWhole) {
  const std::string oldFile = Register(20000);  // more than one read and one write buffer
  const std::string newFile = WithoutFirstRental(oldFile);
  const std::string older = Register(3);
  std::filesystem::create_directory("nolinks");
  int kills = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed before call " + std::to_string(at));
    std::filesystem::remove_all("nolinks");
    std::filesystem::create_directory("nolinks");
    WriteFileBytes("nolinks/data.txt", oldFile);
    WriteFileBytes("nolinks/data.txt~", older);
    Child copy({"nolinks", std::to_string(at)}, "nolinks");
    std::string line;
    ASSERT_TRUE(copy.ReadLine(line, 60s));
    ASSERT_EQ(line, "loaded");
    const ChildEnd end = copy.Wait();
    const std::optional<std::string> now = FileIn("nolinks", "data.txt");
    const std::optional<std::string> backup = FileIn("nolinks", "data.txt~");
    EXPECT_TRUE(now == oldFile || now == newFile)
        << (now ? std::to_string(now->size()) + " bytes of neither version" : "missing");
    EXPECT_TRUE(backup == older || backup == oldFile)
        << (backup ? std::to_string(backup->size()) + " bytes of neither version" : "missing");
    if (now == newFile) {
      EXPECT_EQ(backup, oldFile);
    }
    if (!end.killed) {  // the save ran to its end: every step was tried
      EXPECT_EQ(end, kExitedWell);
      EXPECT_EQ(now, newFile);
      EXPECT_TRUE(Temporaries("nolinks").empty());
      break;
    }
    // Its own temporary file and the backup's copy, at the most, hidden, for the next save to
    // remove.
    EXPECT_LE(Temporaries("nolinks").size(), 2u);
    for (const std::string& name : Temporaries("nolinks"))
      EXPECT_TRUE(HiddenFile(std::filesystem::path("nolinks") / name)) << name;
    ++kills;
    if (testing::Test::HasFailure() || at > 1000) break;
  }
  // The steps: the lock and the checks, the temporary file, its rights, the writes, the sync,
  // the copy (its file, rights, reads, writes and sync), and the two renames.
  EXPECT_GT(kills, 20);
  std::printf("without hard links: killed before each of the save's first %d calls\n", kills);
}

// The program killed just before each system call of its save in turn: the next save removes
// whatever the killed one left, its temporary file and the backup's second name (a hard link to
// the very register the next save holds locked) alike, and leaves nothing of its own.
TEST(Crash, TheSaveAfterAKillAtAnyStepLeavesNoTemporaryFile) {
  const std::string oldFile = Register(20000);
  const std::string older = Register(3);
  int kills = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed before call " + std::to_string(at));
    std::filesystem::remove_all("killed");
    std::filesystem::create_directory("killed");
    WriteFileBytes("killed/data.txt", oldFile);
    WriteFileBytes("killed/data.txt~", older);
    // Held until the next save has run: an ended process's id may be given again at once
    // (Wine does), which would make the killed copy's leftovers look like a live one's.
    Child copy({"kill", std::to_string(at)}, "killed");
    std::string line;
    ASSERT_TRUE(copy.ReadLine(line, 60s));
    ASSERT_EQ(line, "loaded");
    const ChildEnd end = copy.Wait();
    if (!end.killed) {  // the save ran to its end: every step was tried
      EXPECT_EQ(end.status, 0);
      EXPECT_TRUE(Temporaries("killed").empty());
      break;
    }
    ++kills;
    const std::vector<std::string> left = Temporaries("killed");
    {
      Child next({"save", "1", "next"}, "killed");
      std::string load, saved;
      ASSERT_TRUE(next.ReadLine(load, 60s));
      ASSERT_TRUE(next.ReadLine(saved, 60s));
      EXPECT_EQ(saved, "ok");
      EXPECT_EQ(next.Wait(), kExitedWell);
    }
    const std::vector<std::string> after = Temporaries("killed");
    EXPECT_TRUE(after.empty()) << after.size() << " of the " << left.size()
                               << " names the kill left are still there, the first "
                               << after.front();
    if (testing::Test::HasFailure() || at > 1000) break;
  }
  EXPECT_GT(kills, 10);
  std::printf("the save after a kill before each of the save's first %d calls left nothing\n",
              kills);
}

// A copy caught mid-save, on a register that does not exist yet (so that no lock keeps the
// other copy from saving at the same time): the other copy's save removes the temporary file
// a killed save left, never the running copy's, which then saves as usual.
TEST(Crash, ASaveNeverRemovesTheTemporaryFileOfACopyStillSaving) {
  std::filesystem::create_directory("shared");
  const std::string killed = ".data.txt." + EndedProcessId() + ".0.tmp";
  int rounds = 0;
  for (; rounds < 20; ++rounds) {
    std::filesystem::remove("shared/data.txt");
    Child paused({"pause", "1"}, "shared", true);
    std::string line;
    ASSERT_TRUE(paused.ReadLine(line, 60s) && line == "error File not found.") << line;
    ASSERT_TRUE(paused.ReadLine(line, 60s) && line == "writing") << line;
    WriteFileBytes(("shared/" + killed).c_str(), Register(10));
    const std::vector<std::string> its = Temporaries("shared");
    ASSERT_EQ(its.size(), 2u);  // its own and the killed save's
    {
      Child other({"save", "1", "other"}, "shared");
      ASSERT_TRUE(other.ReadLine(line, 60s) && line == "error File not found.") << line;
      ASSERT_TRUE(other.ReadLine(line, 60s) && line == "ok") << line;
      EXPECT_EQ(other.Wait(), kExitedWell);
    }
    std::vector<std::string> left = Temporaries("shared");
    EXPECT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::find(its.begin(), its.end(), left.front()) != its.end());
    EXPECT_NE(left.front(), killed);
    paused.Go();
    ASSERT_TRUE(paused.ReadLine(line, 60s) && line == "ok") << line;
    EXPECT_EQ(paused.Wait(), kExitedWell);
    EXPECT_TRUE(Temporaries("shared").empty());
    EXPECT_EQ(ReadFileBytes("shared/data.txt"), "");
    if (testing::Test::HasFailure()) break;
  }
  std::printf("%d saves beside a copy caught mid-save kept its temporary file\n", rounds);
}

}  // namespace
}  // namespace robust
