#pragma once
// Work split over the processor's cores: a register of a million rentals is scanned or loaded
// in parts at once, each part on a thread of its own, the calling thread doing the first.
#include <cstddef>
#include <functional>

namespace core {

// How many parts to split work items into: one per core, at most kMaxParts, and none smaller
// than minPerPart items, so that small work stays on the calling thread alone.
int PartsFor(std::size_t items, std::size_t minPerPart);

// Runs part(0) ... part(parts - 1) at once and returns when all have ended. An exception a part
// throws is rethrown here once all have ended: that of the lowest part number.
void RunParts(int parts, const std::function<void(int part)>& part);

constexpr int kMaxParts = 16;

namespace testing {
// Makes PartsFor answer parts (whatever the work), so that tests can split small inputs;
// 0 restores the normal answer.
void SetParts(int parts);
// Makes RunParts run every part on the calling thread, one after another, as it does where no
// thread can be had: a fuzzer's thousands of runs a second would otherwise mostly start and end
// threads. false restores the threads.
void RunPartsOnOneThread(bool on);
bool PartsRunOnOneThread();
}  // namespace testing

}  // namespace core
