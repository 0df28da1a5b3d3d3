// Whether the tests run under AddressSanitizer, whose shadow memory does not
// fit within a small address-space limit.
#ifndef SCENARIOS_TESTS_SANITIZER_H_
#define SCENARIOS_TESTS_SANITIZER_H_

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

#endif  // SCENARIOS_TESTS_SANITIZER_H_
