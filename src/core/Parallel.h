#pragma once
// Work split over the processor's cores: a register of a million rentals is loaded, sorted or
// scanned in parts at once. The threads are shared by every call: started once, on first use,
// and kept waiting for work, so that a step made of several passes over the rows (a sort's
// rounds, a load's read and its row table) starts no thread of its own. A thread that cannot be
// started is done without: its parts run on the threads there are, or on the calling thread.
#include <cstddef>
#include <functional>

namespace core {

// How many parts to split work items into: one per core, at most kMaxParts, and none smaller
// than minPerPart items, so that small work stays on the calling thread alone.
int PartsFor(std::size_t items, std::size_t minPerPart);

// Runs part(0) ... part(parts - 1) on the shared threads and the calling thread, and returns
// when all have ended. An exception a part throws is rethrown here once all have ended: that of
// the lowest part number. Called from inside a part, it runs the parts on the calling thread,
// one after another.
void RunParts(int parts, const std::function<void(int part)>& part);

constexpr int kMaxParts = 16;

namespace testing {
// Makes PartsFor answer parts (whatever the work), so that tests can split small inputs;
// 0 restores the normal answer.
void SetParts(int parts);
// Makes RunParts run every part on the calling thread, one after another, as it does where no
// thread can be had: for a fuzzer, whose inputs are small, and for counting the instructions of
// one thread. false restores the threads.
void RunPartsOnOneThread(bool on);
}  // namespace testing

}  // namespace core
