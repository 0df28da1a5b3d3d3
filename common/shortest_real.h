// Reals as the shortest text that reads back as the same double.
#ifndef SCENARIOS_COMMON_SHORTEST_REAL_H_
#define SCENARIOS_COMMON_SHORTEST_REAL_H_

#include <string>

// Returns the shortest text that reads back as the same double: the fewest
// significant digits, written without an exponent from 1e-5 up to 1e17
// ("0.4", "12", "397630", "1e+21"), where a whole number keeps all its
// digits ("99999999999999984", though "99999999999999980" reads back too);
// "nan", "inf" or "-inf" for what is not finite.
std::string shortest_real(double value);

#endif  // SCENARIOS_COMMON_SHORTEST_REAL_H_
