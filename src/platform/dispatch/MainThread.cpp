#include "platform/dispatch/MainThread.hpp"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

// Not cached: a forked child's thread gets a new id.
long currentThreadID() {
    return syscall(SYS_gettid);
}

// 0 means "the process's initial thread", whose thread id equals the process id. Reading getpid()
// each time keeps that right in a forked child.
std::atomic<long> designatedMainThread{0};

} // namespace

bool isMainThread() {
    long designated = designatedMainThread.load(std::memory_order_acquire);
    return currentThreadID() == (designated != 0 ? designated : static_cast<long>(getpid()));
}

void designateMainThread() {
    designatedMainThread.store(currentThreadID(), std::memory_order_release);
}

} // namespace plat
