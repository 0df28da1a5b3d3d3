// One task of a sweep: the generator run with its arguments, its standard
// output compressed into a temporary file in the output folder and renamed
// to the document's name only when the generator exited 0 and the stream is
// whole.
#ifndef SCENARIOS_SWEEPER_TASK_RUNNER_H_
#define SCENARIOS_SWEEPER_TASK_RUNNER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sweeper/compressed_writer.h"
#include "sweeper/generator.h"

// How a task ended.
struct TaskOutcome {
  enum Kind { kDone, kFailed, kOutputError, kStopped } kind = kFailed;
  std::string message;  // why it failed: the generator's message and status
  uint64_t bytes = 0;   // the document's file: its size and CRC-32
  uint32_t crc32 = 0;
};

// Runs `generator` with `args` and stores its standard output as
// `dir`/`file`, compressed as asked, through the temporary file
// temporary_name(file, getpid()). Every outcome but kDone leaves neither
// the file nor the temporary one. A run that stop() ended, unless it
// exited 0, is kStopped.
TaskOutcome run_task(Generator* generator, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& file,
                     Compression compression);

#endif  // SCENARIOS_SWEEPER_TASK_RUNNER_H_
