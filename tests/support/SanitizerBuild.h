#pragma once

// Whether this test binary runs under AddressSanitizer: its quarantine inflates resident memory,
// it needs far more address space than a tight limit allows, and it makes long loops several
// times slower, so a few tests measure less or run fewer rounds there.
#if defined(__SANITIZE_ADDRESS__)
#define STUDIO_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STUDIO_TEST_UNDER_ASAN 1
#endif
#endif

namespace test_build {
#ifdef STUDIO_TEST_UNDER_ASAN
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
}  // namespace test_build
