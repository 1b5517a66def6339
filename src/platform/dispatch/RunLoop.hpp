#pragma once
// A run loop: posted blocks, timers and file-descriptor sources, run on the loop's own thread.
//
// RunLoop::main() belongs to the main thread (MainThread.hpp); RunLoop::current() is the calling
// thread's loop. Posting, adding timers and sources and stop() work from any thread and wake the
// loop; running it is for its own thread only (anything else stops the program).
//
// One pass runs the blocks that were posted when it began, in posting order, then the timers that
// are due, in deadline order (then in the order they were added), then the handlers of readable
// sources. Blocks and handlers that throw stop the program, as an uncaught exception would.
// Waiting sleeps until the next timer deadline, a post, a readable source or the end of the run;
// on a manual clock (Clock.hpp) the loop moves the clock to that deadline instead of sleeping.
// Runs nest: a block may run the loop again.

#include "platform/dispatch/DispatchBlock.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class Timer;

using FileDescriptorSourceID = std::uint64_t;

class RunLoop final : public std::enable_shared_from_this<RunLoop> {
public:
    static std::shared_ptr<RunLoop> main();
    static std::shared_ptr<RunLoop> current();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs the block on the loop's thread in a later pass.
    void perform(DispatchBlock block);

    // Schedules a valid timer on this loop; the loop keeps it until it is invalidated. Adding a
    // timer twice does nothing; adding one that belongs to another loop stops the program.
    void add(const std::shared_ptr<Timer>& timer);

    // Calls onReadable on the loop's thread whenever fd is readable (or at its end or in error);
    // the handler should read what is there. The loop never closes fd. A descriptor that is
    // closed while registered is dropped with a line on standard error.
    FileDescriptorSourceID addFileDescriptorSource(int fd, DispatchBlock onReadable);
    void removeFileDescriptorSource(FileDescriptorSourceID id);

    // Runs passes until nothing is ready now; returns how many blocks, timers and handlers ran.
    // Time does not move on a manual clock.
    std::size_t runUntilIdle();
    // Runs until stop() is called.
    void run();
    // Runs for the given seconds of the current clock, or until stop().
    void run(double seconds);
    // Runs until the predicate holds (checked before and after each pass), timeout seconds have
    // passed, or stop() is called; returns the predicate's last answer.
    bool runUntil(const std::function<bool()>& predicate, double timeout);
    // Makes the innermost run(), run(seconds) or runUntil() of this loop return.
    void stop();

    bool isCurrentThreadOwner() const;

    // Wakes the main loop so that it looks at the clock again; does not create it.
    static void wakeMainIfCreated();

private:
    friend class Timer;

    struct Source {
        FileDescriptorSourceID id;
        int fd;
        std::shared_ptr<DispatchBlock> handler;
    };

    explicit RunLoop(bool isMain);

    void requireOwner(const char* operation) const;
    void wake();
    void removeTimer(const Timer* timer);
    std::size_t runReadyWork();
    std::size_t runPostedBlocks();
    std::size_t fireDueTimers();
    std::size_t dispatchReadableSources();
    double nextTimerDeadline() const;
    void waitForWork(double deadline);
    bool consumeStop();

    const bool isMain_;
    const std::thread::id owner_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_;
    std::deque<DispatchBlock> posted_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<Source> sources_;
    FileDescriptorSourceID nextSourceID_ = 1;
    std::atomic<bool> stopRequested_{false};
};

} // namespace plat
