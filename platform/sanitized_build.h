// Whether this translation unit is built with a sanitizer (address, thread
// or memory), which reserves shadow memory at the start and gives every
// frame several times its size: what sizes a thread's stack, and what
// cannot run under a limit on virtual memory at all, depends on it. GCC
// says so with __SANITIZE_*__, clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DVX_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DVX_SANITIZED_BUILD 1
#endif
#endif

#ifdef DVX_SANITIZED_BUILD
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
