/*
 * Works out how many workers can run at once when address space is limited. default_jobs gathers
 * this process's figures and hands them to fit_jobs, which divides what is left of the limit by
 * one worker's share. shared_task_budget turns the same sum round to find what remains for tasks
 * once the workers are counted, and fit_to_tasks lowers a number of jobs to suit a budget in
 * bytes.
 */
#include "run/job_fit.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "common/memory_limit.h"
#include "run/usable_processors.h"

uint64_t thread_reservation() {
  size_t stack = size_t{8} << 20;  // glibc's usual default
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  // glibc's HEAP_MAX_SIZE: twice the largest mmap threshold, 4 MiB a word.
  const uint64_t arena = 2 * (uint64_t{4} << 20) * sizeof(long);
  // With a stack of 8 MiB and 8-byte longs this is 8 + 64 = 72 MiB.
  return static_cast<uint64_t>(stack) + arena;
}

size_t fit_jobs(size_t processors, uint64_t limit, uint64_t in_use,
                const WorkerShape& shape, uint64_t per_thread) {
  processors = std::max<size_t>(1, processors);
  if (limit == 0) return processors;
  const uint64_t taken = in_use + kOwnReserve;
  const uint64_t worker = shape.threads * per_thread + shape.bytes;
  // The values are unsigned, so the comparison must come before the subtraction. With a limit of
  // 1000 MiB, 36 in use and workers of 80 MiB, 900 / 80 gives 11.
  const uint64_t fit = limit > taken ? (limit - taken) / worker : 0;
  return static_cast<size_t>(
      std::max<uint64_t>(1, std::min<uint64_t>(processors, fit)));
}

size_t default_jobs(const WorkerShape& shape) {
  const MemoryLimit limit = memory_limit();
  // A limit from another source is passed as 0, leaving the processors alone to decide.
  const bool address_space =
      std::strcmp(limit.source, "address-space limit") == 0;
  return fit_jobs(usable_processors(), address_space ? limit.bytes : 0,
                  limit.in_use, shape, thread_reservation());
}

uint64_t shared_task_budget(uint64_t memory, uint64_t limit, uint64_t in_use,
                            size_t jobs, const WorkerShape& shape,
                            uint64_t per_thread) {
  if (limit == 0) return memory;
  const uint64_t worker = shape.threads * per_thread + shape.bytes;
  const uint64_t taken = in_use + kOwnReserve + jobs * worker;
  return limit > taken ? limit - taken : 0;
}

size_t fit_to_tasks(size_t jobs, const std::vector<SweepTask>& tasks,
                    uint64_t budget) {
  double least = 0;
  for (const SweepTask& task : tasks) {
    // Tasks without an estimate are passed over; a `least` of 0 means none was found yet.
    if (task.peak_bytes > 0 && (least == 0 || task.peak_bytes < least)) {
      least = task.peak_bytes;
    }
  }
  if (least == 0) return std::max<size_t>(1, jobs);
  const double most = static_cast<double>(budget) / least;
  // Compared as doubles, so a quotient too large for size_t is never converted.
  return most >= static_cast<double>(jobs)
             ? std::max<size_t>(1, jobs)
             : std::max<size_t>(1, static_cast<size_t>(most));
}
