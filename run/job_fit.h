// The default -j fitted to the address space: as many workers as the
// processors, fewer when what each reserves of the address space (its
// threads' stacks and malloc arenas, its buffers and decompression window)
// would not fit in the process's address-space limit.
#ifndef SCENARIOS_RUN_JOB_FIT_H_
#define SCENARIOS_RUN_JOB_FIT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/grid_tasks.h"

// What one worker of an action takes: its threads and, besides their own
// reservations, the bytes of its buffers.
struct WorkerShape {
  unsigned threads;
  uint64_t bytes;
};

// A worker of run: one thread, its compressor's state and window and the
// buffers of the generator's output and of checksums.
constexpr WorkerShape kRunWorker = {1, uint64_t{8} << 20};
// A worker of summary and plot: the thread that reads a document and the one
// that decompresses it ahead, with its blocks, a zstd window of the
// documents run writes, and the figures being gathered.
constexpr WorkerShape kStudyWorker = {2, uint64_t{24} << 20};

// What the process keeps for its own work beside the workers': the plan's
// and records' growth, and the transient doubling of an arena being made.
constexpr uint64_t kOwnReserve = uint64_t{64} << 20;

// Returns what one thread reserves of the address space: the default stack
// size of a new thread and one malloc arena (64 MiB on a 64-bit machine).
uint64_t thread_reservation();

// Returns `processors`, or when `limit` (bytes of address space; 0 for
// none) is set, the most workers of `shape`, each thread `per_thread`,
// that fit in it beside `in_use` and kOwnReserve; at least 1.
size_t fit_jobs(size_t processors, uint64_t limit, uint64_t in_use,
                const WorkerShape& shape, uint64_t per_thread);

// Returns fit_jobs for this process: the processors it may use
// (usable_processors), its address-space limit when that is what bounds
// its memory (memory_limit), what it has mapped, thread_reservation().
size_t default_jobs(const WorkerShape& shape);

// Returns what the documents of tasks built in this process may take
// together: under an address-space limit (`limit`, 0 for none) what is left
// of it beside `in_use`, kOwnReserve and `jobs` workers of `shape`, each
// thread `per_thread` (at least 0); without one, `memory`.
uint64_t shared_task_budget(uint64_t memory, uint64_t limit, uint64_t in_use,
                            size_t jobs, const WorkerShape& shape,
                            uint64_t per_thread);

// Returns `jobs`, or fewer when no more of `tasks` can run at once within
// `budget` by the generator's estimates (TaskScheduler): at least 1.
size_t fit_to_tasks(size_t jobs, const std::vector<SweepTask>& tasks,
                    uint64_t budget);

#endif  // SCENARIOS_RUN_JOB_FIT_H_
