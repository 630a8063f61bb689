#pragma once

namespace lyrntest
{
/** Under AddressSanitizer or ThreadSanitizer, whose shadow memory and
    quarantine count as resident and whose checks slow every call: page
    faults, memory sizes and CPU times mean nothing. gcc names them with
    macros, clang 14 only through __has_feature. */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature (address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
constexpr bool underSanitizers = true;
#elif defined(__has_feature)
constexpr bool underSanitizers = underAddressSanitizer || __has_feature (thread_sanitizer);
#else
constexpr bool underSanitizers = underAddressSanitizer;
#endif
} // namespace lyrntest
