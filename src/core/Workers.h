#pragma once
// The threads the big steps share (the load, the sorts): started once, on first use, and kept
// waiting for work, so that a step made of several passes over the rows (a sort's rounds, a
// load's read and its row table) starts no thread of its own. A thread that cannot be started
// is done without: its parts run on the threads there are, or on the calling thread.
#include <functional>

namespace core {

// Runs part(0) ... part(parts - 1) on the shared threads and the calling thread, and returns
// when all have ended; as RunParts (core/Parallel.h), an exception a part throws is rethrown
// here once all have ended, that of the lowest part number. Called from inside a part, or while
// testing::RunPartsOnOneThread is on, it runs the parts on the calling thread, one after another.
void RunOnCores(int parts, const std::function<void(int part)>& part);

}  // namespace core
