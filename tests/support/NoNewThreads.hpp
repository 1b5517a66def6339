#pragma once
// A process in which no thread can be made any more, as when its address space has no room
// left for another thread's stack: for death tests of what needs a thread late.

#include <pthread.h>

#include <cstddef>

namespace floxwyn::testing {

// From now on every new thread's stack is larger than any address space, so pthread_create
// fails with EAGAIN, GLib's g_thread_new included.
inline void forbidNewThreads() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 46);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

} // namespace floxwyn::testing
