#pragma once

namespace orgvizor::testing {

// Whether the tests run under AddressSanitizer or ThreadSanitizer, which reserve address space
// far beyond any limit a test may set on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace orgvizor::testing
