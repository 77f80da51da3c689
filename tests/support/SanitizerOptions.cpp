// In a sanitizer build, a report ends the test program with TRELLIS_SANITIZER_EXIT instead of 1,
// the code of a failed test, so a crash is never mistaken for an expected failure. These are the
// runtimes' defaults; ASAN_OPTIONS and UBSAN_OPTIONS still add to them.
#if defined(__SANITIZE_ADDRESS__)

#define TRELLIS_STRINGIFY_(x) #x
#define TRELLIS_STRINGIFY(x) TRELLIS_STRINGIFY_(x)

extern "C" const char* __asan_default_options() { return "exitcode=" TRELLIS_STRINGIFY(TRELLIS_SANITIZER_EXIT); }
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:exitcode=" TRELLIS_STRINGIFY(TRELLIS_SANITIZER_EXIT);
}

#endif
