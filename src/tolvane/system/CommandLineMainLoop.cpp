/*
 * Keeps the main thread turning its run loop until a queued block or a finished task lets it
 * return. A signal travels from the handler through a pipe to a run loop source, which looks up
 * the action stored for its number and calls it on the main thread. The two flags are changed by
 * main-queue blocks, and one mutex guards the fields of the shared state. Actions, the callback
 * and the task are copied out under that mutex and used after it is released.
 */
#include "tolvane/system/CommandLineMainLoop.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/Fatal.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace tz {

namespace {

// Goes false once and is not set back, so a runAndWait that follows a stop goes straight to
// onEnding.
std::atomic<bool> keepRunning{true};
std::atomic<bool> shutdownInProgress{true};

struct State {
    std::mutex mutex;
    std::vector<std::any> retainedObjects;
    std::function<void()> onEnding;
    std::optional<plat::Task<void>> mainProgramTask;
    std::map<int, std::function<void()>> actions;
};

State& state() {
    static State s;
    return s;
}

int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed; taking a
// lock or allocating here could deadlock. errno is restored because the interrupted code may be
// about to read its own.
void onSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe drops the signal: enough of them are already waiting.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void readSignals() {
    unsigned char bytes[64];
    // Drains the pipe: once it is empty the non-blocking read returns -1 and the function ends.
    // With a blocking pipe the main thread would hang here.
    for (;;) {
        const ssize_t n = ::read(signalPipe[0], bytes, sizeof bytes);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            std::function<void()> action;
            {
                // SIGINT arrives as byte 2 and finds the action under key 2. The action is copied
                // so that it runs without the lock; one that takes this non-recursive mutex would
                // otherwise deadlock.
                std::lock_guard lock(state().mutex);
                const auto found = state().actions.find(bytes[i]);
                if (found != state().actions.end())
                    action = found->second;
            }
            if (action)
                action();
        }
    }
}

// The action runs on the main thread when the signal has arrived.
void handleSignal(int signal, std::function<void()> action) {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
            fatal("Cannot make the signal pipe");
        plat::RunLoop::main()->addFileDescriptorSource(signalPipe[0], readSignals);
    });
    {
        // The pipe and the action are in place before sigaction, so a signal arriving right after
        // it already has a way through.
        std::lock_guard lock(state().mutex);
        state().actions[signal] = std::move(action);
    }
    struct sigaction handling {};
    handling.sa_handler = onSignal;
    sigemptyset(&handling.sa_mask);
    // Lets restartable system calls resume after the handler instead of failing with EINTR.
    handling.sa_flags = SA_RESTART;
    ::sigaction(signal, &handling, nullptr);
}

void say(std::string_view line) {
    printLine(line);
    flushStandardOutput();
}

constexpr std::string_view startLine = "Running RunLoop and waiting for SIGINT (ctrl-c) ...";

void cancelMainProgramTaskLater() {
    plat::DispatchQueue::main()->asyncAfter(1.0, [] {
        std::optional<plat::Task<void>> task;
        {
            // The task is looked up when the second is over, not when the signal came.
            std::lock_guard lock(state().mutex);
            task = state().mainProgramTask;
        }
        if (task)
            task->cancel();
    });
}

plat::Async<void> sleepUntilCancelled() {
    while (!plat::task::isCancelled()) {
        try {
            auto sleep = plat::task::sleepUntil(plat::ContinuousClock::now() +
                                                plat::Duration::fromSeconds(3600));
            co_await sleep;
        } catch (const std::exception&) {
            // Cancelled: the loop's check ends it.
        }
    }
}

} // namespace

void CommandLineMainLoop::runAndWait(double testingInterval, bool suppressMessage,
                                     std::vector<std::any> objectsToRetain) {
    {
        std::lock_guard lock(state().mutex);
        state().retainedObjects = std::move(objectsToRetain);
    }
    if (!suppressMessage)
        say(startLine);
    handleSignal(SIGINT, [] {
        say("Caught interrupt, stopping...");
        stop();
    });
    while (keepRunning.load())
        plat::RunLoop::current()->run(testingInterval);
    // The callback is a copy called without the mutex, so it may call setOnEnding itself.
    if (const auto ending = onEnding())
        ending();
}

void CommandLineMainLoop::stop() {
    plat::DispatchQueue::main()->async([] {
        // Both steps run in one main-thread block, so runAndWait next tests the flag when it is
        // already false. Stopping the loop alone would only start another slice.
        keepRunning = false;
        // Ends the slice now rather than at its end.
        plat::RunLoop::main()->stop();
    });
}

void CommandLineMainLoop::waitForShutdown() {
    while (shutdownInProgress.load())
        plat::RunLoop::current()->run(2.0);
}

void CommandLineMainLoop::finishShutdown() {
    plat::DispatchQueue::main()->async([] {
        shutdownInProgress = false;
        plat::RunLoop::main()->stop();
    });
}

std::function<void()> CommandLineMainLoop::onEnding() {
    std::lock_guard lock(state().mutex);
    return state().onEnding;
}

void CommandLineMainLoop::setOnEnding(std::function<void()> callback) {
    std::lock_guard lock(state().mutex);
    state().onEnding = std::move(callback);
}

void SignalWaiting::masterTask(bool suppressMessage, plat::Task<void> mainProgramTask) {
    {
        std::lock_guard lock(state().mutex);
        // Stored before the handlers are installed, so that a signal finds a task to cancel.
        state().mainProgramTask = mainProgramTask;
    }
    if (!suppressMessage)
        say(startLine);
    handleSignal(SIGINT, [] {
        say("SIGINT caught, cancelling task in 1 second...");
        cancelMainProgramTaskLater();
    });
    handleSignal(SIGTERM, [] {
        say("SIGTERM caught, cancelling task in 1 second...");
        cancelMainProgramTaskLater();
    });
    // The task's end wakes the loop, which then sees it done.
    mainProgramTask.state()->onDone([] { plat::RunLoop::main()->perform([] {}); });
    // The 3600 seconds bound a single wait, after which isDone is tested again; a task that has
    // already ended skips the loop.
    while (!mainProgramTask.isDone())
        plat::RunLoop::main()->runUntil([&] { return mainProgramTask.isDone(); }, 3600);
}

void SignalWaiting::forever(bool suppressMessage) {
    masterOperation(suppressMessage, std::nullopt, [] { return sleepUntilCancelled(); });
}

} // namespace tz
