// Default sanitizer options of every test executable, so a test behaves the same when CTest runs
// it and when it is started by hand. Options in the environment still override these.

#ifndef FLOXWYN_SANITIZER_DIR
#error "FLOXWYN_SANITIZER_DIR must name the folder of the suppression files"
#endif

extern "C" {

// intercept_tls_get_addr=0: this runtime misreads the dynamic TLS blocks of libraries loaded
// with dlopen under Debian 12's glibc (the web view's engine has such blocks), and its leak
// check then crashes; static TLS, where the platform's thread-locals live, is still scanned.
const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1:"
           "intercept_tls_get_addr=0";
}

const char* __lsan_default_options() {
    return "suppressions=" FLOXWYN_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:suppressions=" FLOXWYN_SANITIZER_DIR "/ubsan.supp";
}

} // extern "C"
