// The tests' shared kit: programs and functions run in child processes with
// their arguments, limits and kinds of output; this process's own figures;
// documents handed to readers as C streams.
#ifndef SCENARIOS_TESTS_TEST_KIT_H_
#define SCENARIOS_TESTS_TEST_KIT_H_

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Where a child's standard output goes.
enum class Output {
  kFile,             // a file, read back afterwards
  kDevFull,          // every write fails: no space left
  kClosed,           // no descriptor at all
  kNonBlockingPipe,  // a pipe set non-blocking, read by the test in small,
                     // slow reads
  kFileOf100KiB,     // a file, under a file-size limit of 100 KiB
  kDevNull,
  kPipeClosedEarly,  // a pipe whose reader closes it after 100 bytes
};

struct ChildOptions {
  Output output = Output::kFile;
  rlim_t address_space = 0;  // bytes of address space at most; 0: no limit
  rlim_t file_size = 0;      // bytes a file may grow to, SIGXFSZ ignored as the
                         // programs ignore it (a write past it fails); 0: none
  bool terminal_stderr = false;         // standard error a pseudo-terminal
  unsigned short terminal_columns = 0;  // its width; 0: the system's default
  bool has_input = false;  // standard input: `input` in a regular file
  std::string input;
};

// How a child ended and what it wrote.
struct Outcome {
  bool exited = false;
  int status = -1;  // the exit status, or the signal when !exited
  std::string out;
  std::string err;  // what the terminal showed, with terminal_stderr
};

// Runs the program at `path` with `args`, argv[0] `name` (no program name at
// all when it is null), as the options say. A run past 30 s of processor
// time ends in SIGXCPU.
Outcome run_program(const char* path, const char* name,
                    const std::vector<std::string>& args,
                    const ChildOptions& options = {});

// Runs body() in a forked child as the options say; its result is the
// child's exit status.
Outcome run_in_child(const std::function<int()>& body,
                     const ChildOptions& options = {});

// Returns a figure of this process's /proc/self/status ("VmRSS", "VmPeak",
// "VmSize") in bytes; fails the calling test and returns 0 where it cannot.
uint64_t process_status_bytes(const char* field);

// A document handed to a reader as a C stream: in memory, or in a regular
// file, which a reader can rewind and read twice. Closed when it goes.
class DocumentStream {
 public:
  explicit DocumentStream(const std::string& text, bool regular_file = false);
  DocumentStream(const DocumentStream&) = delete;
  DocumentStream& operator=(const DocumentStream&) = delete;
  ~DocumentStream();
  std::FILE* get() const { return file_; }

 private:
  std::string text_;  // what a stream in memory reads
  std::FILE* file_ = nullptr;
};

// Returns the whole content of the file at `path`.
std::string read_file(const std::string& path);

// Returns the path of the golden file `name` under tests/fixtures/formats/.
std::string golden_path(const std::string& name);

// Expects `bytes` to be the golden file `name`, naming the first byte that
// differs. With SCENARIOS_REMAKE_FORMATS set in the environment it writes
// the file instead: that is how the golden files were made, and how they
// are made again once a format moves.
void expect_golden(const std::string& name, const std::string& bytes);

// A new folder under /tmp, removed with all it holds when it goes.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  // Returns the names in it, sorted.
  std::vector<std::string> names() const;
  std::string path;
};

#endif  // SCENARIOS_TESTS_TEST_KIT_H_
