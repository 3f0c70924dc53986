#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/Posix.h"
#include "core/Parallel.h"

namespace {

TEST(Parallel, PartsFollowTheWorkAndTheCores) {
  EXPECT_EQ(core::PartsFor(0, 1000), 1);
  EXPECT_EQ(core::PartsFor(999, 1000), 1);
  const int many = core::PartsFor(std::size_t{1} << 40, 1);
  EXPECT_GE(many, 1);
  EXPECT_LE(many, core::kMaxParts);
  core::testing::SetParts(5);
  EXPECT_EQ(core::PartsFor(1, 1000), 5);
  core::testing::SetParts(0);
  EXPECT_EQ(core::PartsFor(1, 1000), 1);
}

// Each with threads, and on the calling thread alone (testing::RunPartsOnOneThread).
// The shared threads are asked again and again, each call's parts all done before it returns.
TEST(Parallel, EveryPartRunsOnceAndAllEndBeforeTheReturn) {
  for (const bool oneThread : {false, true}) {
    core::testing::RunPartsOnOneThread(oneThread);
    for (int parts : {1, 2, 7, core::kMaxParts, 3, 2, 5, core::kMaxParts}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
      std::atomic<int> elsewhere{0};
      const auto caller = std::this_thread::get_id();
      core::RunParts(parts, [&](int k) {
        runs[static_cast<std::size_t>(k)].fetch_add(1);
        if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
      });
      for (int k = 0; k < parts; ++k) EXPECT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << k;
      if (oneThread) {
        EXPECT_EQ(elsewhere.load(), 0);
      }
    }
  }
}

TEST(Parallel, TheLowestFailingPartsExceptionComesBackAfterAllEnded) {
  for (const bool oneThread : {false, true}) {
    core::testing::RunPartsOnOneThread(oneThread);
    std::atomic<int> ended{0};
    try {
      core::RunParts(6, [&](int k) {
        ended.fetch_add(1);
        if (k == 4 || k == 2) throw std::runtime_error("part " + std::to_string(k));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "part 2");
    }
    EXPECT_EQ(ended.load(), 6);
  }
}

#ifdef PROKAT_TEST_RLIMIT
// Where no thread can be started (the address space is used up, so that a thread's stack
// cannot be had), every part still runs, on the calling thread: fewer threads, no failure.
TEST(Parallel, PartsRunOnTheCallingThreadWhereNoThreadCanBeStarted) {
  const pid_t child = fork();
  if (child == 0) {
    // The process's size now, and room for a little more, but not for a thread's stack.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{size + (rlim_t{2} << 20), size + (rlim_t{2} << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    std::thread probe;
    try {
      probe = std::thread([] {});
      probe.join();
      _exit(4);  // a thread could still be had: nothing to see here
    } catch (...) {
    }
    std::atomic<int> ran{0};
    try {
      core::RunParts(8, [&](int) { ran.fetch_add(1); });
    } catch (...) {
      _exit(2);
    }
    _exit(ran.load() == 8 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "threads start even in a full address space";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// A part that runs parts of its own runs them itself: the shared threads are not waited for by
// one of their own.
TEST(Parallel, PartsOfAPartRunThereOneAfterAnother) {
  std::atomic<int> inner{0};
  core::RunParts(4, [&](int) {
    const auto here = std::this_thread::get_id();
    core::RunParts(3, [&](int) {
      EXPECT_EQ(std::this_thread::get_id(), here);
      inner.fetch_add(1);
    });
  });
  EXPECT_EQ(inner.load(), 12);
}

}  // namespace
