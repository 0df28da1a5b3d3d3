#include "generator/random_source.h"

RandomSource::RandomSource(unsigned seed) {
  // With a state of 128 bytes glibc's generator is rand()'s: the same
  // additive feedback generator of degree 31, seeded the same way.
  initstate_r(seed, state_, sizeof state_, &data_);
}

RandomSource RandomSource::c_library() { return RandomSource(); }
