// A source of the C library's rand() sequence: glibc's generator on a state
// of its own, so that threads may each draw from theirs, or the one that
// rand() itself draws from.
#ifndef SCENARIOS_GENERATOR_RANDOM_SOURCE_H_
#define SCENARIOS_GENERATOR_RANDOM_SOURCE_H_

#include <cstdint>
#include <cstdlib>

class RandomSource {
 public:
  // The draws of the C library's rand() after srand(seed), from a state of
  // its own: the source belongs to one thread at a time.
  explicit RandomSource(unsigned seed);
  // The draws of rand() itself, from wherever its sequence stands.
  static RandomSource c_library();
  RandomSource(const RandomSource&) = delete;
  RandomSource& operator=(const RandomSource&) = delete;

  // Returns the next draw, from 0 to RAND_MAX.
  int32_t next() {
    if (shared_) return std::rand();
    int32_t draw = 0;
    random_r(&data_, &draw);
    return draw;
  }

 private:
  RandomSource() : shared_(true) {}

  bool shared_ = false;
  random_data data_{};
  char state_[128];  // the size of state srand() itself gives rand()
};

#endif  // SCENARIOS_GENERATOR_RANDOM_SOURCE_H_
