#pragma once
// Keeping a command-line program alive until the user interrupts it.
//
// CommandLineMainLoop turns the main run loop until SIGINT or stop(), then calls onEnding.
// SignalWaiting runs a main task and cancels it one second after SIGINT or SIGTERM; while it
// waits, the main thread keeps turning its run loop (the cancel is a main-queue item).
//
// Signals reach the program through a self-pipe: the handler only writes the signal number to a
// non-blocking pipe whose reading end is a source of the main run loop; its handler prints the
// line and queues the stop or the delayed cancel on the main queue. The handling stays installed
// for the rest of the process; installing it again replaces the earlier action of that signal.
// All of this is for the main thread.

#include "platform/tasks/Tasks.hpp"

#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace tz {

struct CommandLineMainLoop {
    // Turns the run loop in slices of testingInterval seconds until stopped; a stop or an
    // interrupt ends the slice that is running.
    static void runAndWait(double testingInterval, bool suppressMessage,
                           std::vector<std::any> objectsToRetain = {});
    static void stop();
    // Turns the run loop in slices of 2 seconds until finishShutdown().
    static void waitForShutdown();
    static void finishShutdown();

    static std::function<void()> onEnding();
    static void setOnEnding(std::function<void()> callback);
};

struct SignalWaiting {
    // Returns when the task has ended.
    static void masterTask(bool suppressMessage, plat::Task<void> mainProgramTask);

    template <class F>
    static void masterOperation(bool suppressMessage, std::optional<plat::TaskPriority> priority,
                                F operation) {
        masterTask(suppressMessage, plat::Task<void>(priority, std::move(operation)));
    }

    // A main task that sleeps until it is cancelled.
    static void forever(bool suppressMessage);
};

} // namespace tz
