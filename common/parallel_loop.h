// A loop over indices shared among threads: the calling thread works too,
// and what a worker throws is thrown again once all have ended.
#ifndef SCENARIOS_COMMON_PARALLEL_LOOP_H_
#define SCENARIOS_COMMON_PARALLEL_LOOP_H_

#include <cstddef>
#include <functional>

// Calls work(index, worker) once for each index below `count`, on up to
// `threads` workers at once (at most `count`; 0 counts as 1): worker 0 is
// the calling thread, 1 and up threads it starts, as many as can start
// (one that cannot leaves its share to the others). Each worker takes the
// next index not yet taken, so the calls of one worker run in the order of
// their indices. Once a call throws, no more indices are taken; the first
// exception thrown is thrown again once every worker has ended, the others
// dropped.
void for_each_index(
    size_t count, size_t threads,
    const std::function<void(size_t index, size_t worker)>& work);

#endif  // SCENARIOS_COMMON_PARALLEL_LOOP_H_
