// One task of a sweep: the generator run with its arguments, its standard
// output compressed into a temporary file in the output folder and renamed
// to the document's name only when the generator exited 0 and the stream is
// a whole scenario, and the figures of that text.
#ifndef SCENARIOS_RUN_TASK_RUNNER_H_
#define SCENARIOS_RUN_TASK_RUNNER_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "run/compressed_writer.h"
#include "run/generator.h"
#include "run/task_result.h"

// How one run of a task ended: its file, and what it produced (a
// TaskResult) when done.
struct TaskEnd {
  enum Kind { kDone, kFailed, kOutputError, kStopped } kind = kFailed;
  std::string message;  // why it failed: the generator's message and status
  uint64_t bytes = 0;   // the document's file: its size and CRC-32 (0 when
  uint32_t crc32 = 0;   // documents are not kept)
  TaskResult figures;   // kDone: the document's figures
};

// Where and how a task's output goes, and how its figures are made.
struct TaskStore {
  std::string dir, file;
  Compression compression = Compression::kZstd;
  bool keep_document = true;  // false: only the figures are kept
  // The text is held in memory for the figures up to this many bytes
  // (memory set aside for it); a longer one is read back from its file.
  size_t most_text_in_memory = 0;
  double min_overlap = 0;  // the figures' meetings
  double span = 0;         // their span's end, the task's simtime
  // The run's stop, when given: once true, a text being read back from its
  // file for its figures is given up, and the task is stopped.
  const std::atomic<bool>* stop = nullptr;
};

// Runs `generator` with `args` and, when documents are kept, stores its
// standard output as store.dir/store.file, compressed as asked, through
// the temporary file temporary_name(file, getpid())), and makes its
// figures from the text. A document that is not JSON text ("not JSON text:
// it begins with the gzip magic (1f 8b)", document_start.h) or not a whole
// scenario fails the task. Every outcome but kDone leaves neither the file nor
// the temporary one. A run that stop() ended, unless it exited 0, is kStopped,
// and so is one whose text store.stop gave up.
TaskEnd run_task(Generator* generator, const std::vector<std::string>& args,
                 const TaskStore& store);

#endif  // SCENARIOS_RUN_TASK_RUNNER_H_
