/*
 * Runs the directory monitor on real scratch folders and checks which changes reach its delegate,
 * and how starting, stopping, ownership and failed starts behave. Notifications come in on the
 * monitor's queue, so the delegate counts them under a mutex and wakes the waiting test thread. A
 * test usually notes the count, changes the folder and waits for the count to grow. A stop is
 * followed by polling until the descriptor is -1 and the source is gone, since the teardown may
 * finish after the call returns.
 */
#include "tolvane/system/DirectoryMonitor.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::testing::ScratchFolder;
using tz::DirectoryMonitor;

// Shared by two threads: the monitor's queue writes the fields and the test thread reads them, so
// each access takes the mutex.
class Delegate final : public tz::DirectoryMonitorDelegate {
public:
    void directoryMonitorDidObserveChange(DirectoryMonitor& monitor) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        // Queues are compared by label, and a later call overwrites the result, so onQueue tells
        // about the latest notification only.
        onQueue_ =
            plat::DispatchQueue::currentQueueLabel() == monitor.directoryMonitorQueue()->label();
        changed_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Returns true once the count exceeds the given one, or false on timeout. Take the count
    // before making the change: an event that arrives before the wait begins then still satisfies
    // it.
    bool waitForMore(int than, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before sleeping and after each wake-up, so early or spurious
        // wake-ups do no harm. The mutex is released while waiting, which lets the callback in.
        return changed_.wait_for(lock, timeout, [&] { return calls_ > than; });
    }
    bool onQueue() {
        std::lock_guard lock(mutex_);
        return onQueue_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool onQueue_ = false;
};

plat::URL dirUrl(const fs::path& p) {
    return plat::URL::fileURLWithPath(p.string(), true);
}

// Polls for up to about five seconds (500 rounds of 10 ms). Both the descriptor and the source
// must be cleared before the monitor counts as idle.
bool waitUntilIdle(const DirectoryMonitor& monitor) {
    for (int i = 0; i < 500; ++i) {
        if (monitor.monitoredDirectoryFileDescriptor() == -1 && !monitor.directoryMonitorSource())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A quiet moment, so that events still on their way arrive before the next step.
void settle(Delegate& delegate) {
    // A count can never be -1, so at least one pause takes place. The loop ends when a whole 250
    // ms pause leaves the count unchanged; if it went from 3 to 4 meanwhile, another round
    // follows.
    int before = -1;
    while (before != delegate.calls()) {
        before = delegate.calls();
        std::this_thread::sleep_for(250ms);
    }
}

TEST(DirectoryMonitor, TellsOfEntryChangesButNotOfWritesOrSubFolders) {
    ScratchFolder scratch;
    const auto folder = scratch.path() / "watched";
    fs::create_directories(folder / "sub");
    // The file and the sub-folder exist before the watch starts, so creating them raises no
    // notification and the quiet steps below can use them.
    std::ofstream(folder / "existing") << "x";
    const auto monitor = DirectoryMonitor::make(dirUrl(folder));
    const auto delegate = std::make_shared<Delegate>();
    EXPECT_EQ(monitor->monitoredDirectoryFileDescriptor(), -1);
    monitor->startMonitoring(delegate);
    EXPECT_GE(monitor->monitoredDirectoryFileDescriptor(), 0);
    ASSERT_TRUE(monitor->directoryMonitorSource());

    using Step = std::pair<const char*, std::function<void()>>;
    // The order matters: the rename needs the file from the first step, and the removal needs the
    // renamed one.
    const Step changes[] = {
        {"create", [&] { std::ofstream(folder / "new") << "n"; }},
        {"rename", [&] { fs::rename(folder / "new", folder / "renamed"); }},
        {"remove", [&] { fs::remove(folder / "renamed"); }},
        {"make a folder", [&] { fs::create_directory(folder / "sub2"); }},
    };
    for (const auto& [name, change] : changes) {
        // One change may cause several events. Without this pause a late event of the previous
        // step could pass for the effect of this one.
        settle(*delegate);
        const int before = delegate->calls();
        change();
        EXPECT_TRUE(delegate->waitForMore(before)) << name;
    }
    EXPECT_TRUE(delegate->onQueue());

    // These steps leave the list of entries in the watched folder as it is. Appending alters only
    // the content of a file that already exists, and the inner file is an entry of the sub-folder.
    const Step quiet[] = {
        {"write into a file", [&] { std::ofstream(folder / "existing", std::ios::app) << "more"; }},
        {"create inside a sub-folder", [&] { std::ofstream(folder / "sub" / "inner") << "i"; }},
        {"remove inside a sub-folder", [&] { fs::remove(folder / "sub" / "inner"); }},
    };
    for (const auto& [name, change] : quiet) {
        settle(*delegate);
        const int before = delegate->calls();
        change();
        // Proving silence takes the whole timeout, so it is much shorter than the default five
        // seconds.
        EXPECT_FALSE(delegate->waitForMore(before, 300ms)) << name;
    }
    monitor->stopMonitoring();
    EXPECT_TRUE(waitUntilIdle(*monitor));
}

TEST(DirectoryMonitor, TellsOfTheFolderItselfRemovedOrRenamed) {
    using Step = std::pair<const char*, std::function<void(const fs::path&)>>;
    const Step steps[] = {
        {"rename the folder", [](const fs::path& f) { fs::rename(f, f.string() + "-moved"); }},
        {"remove the folder", [](const fs::path& f) { fs::remove(f); }},
    };
    for (const auto& [name, step] : steps) {
        // Each step moves or deletes its folder, so each gets a fresh one. The folder stays empty
        // because fs::remove deletes a directory only when nothing is in it.
        ScratchFolder scratch;
        const auto folder = scratch.path() / "watched";
        fs::create_directory(folder);
        const auto monitor = DirectoryMonitor::make(dirUrl(folder));
        const auto delegate = std::make_shared<Delegate>();
        monitor->startMonitoring(delegate);
        step(folder);
        EXPECT_TRUE(delegate->waitForMore(0)) << name;
        // Stopping must release the descriptor and the source even though the watched path no
        // longer exists.
        monitor->stopMonitoring();
        EXPECT_TRUE(waitUntilIdle(*monitor)) << name;
    }
}

TEST(DirectoryMonitor, StartsOnceStopsAndStartsAgain) {
    ScratchFolder scratch;
    const auto monitor = DirectoryMonitor::make(dirUrl(scratch.path()));
    const auto first = std::make_shared<Delegate>();
    const auto second = std::make_shared<Delegate>();
    monitor->startMonitoring(first);
    const int fd = monitor->monitoredDirectoryFileDescriptor();
    const auto source = monitor->directoryMonitorSource();
    monitor->startMonitoring(second); // changes nothing, not even the delegate
    EXPECT_EQ(monitor->monitoredDirectoryFileDescriptor(), fd);
    EXPECT_EQ(monitor->directoryMonitorSource(), source);
    EXPECT_EQ(monitor->delegate(), first);
    std::ofstream(scratch.path() / "a") << "a";
    EXPECT_TRUE(first->waitForMore(0));
    EXPECT_EQ(second->calls(), 0);

    monitor->stopMonitoring();
    ASSERT_TRUE(waitUntilIdle(*monitor));
    // Events from before the stop may still be under way, so the count is taken as a baseline only
    // once it has come to rest.
    settle(*first);
    const int afterStop = first->calls();
    std::ofstream(scratch.path() / "b") << "b";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(first->calls(), afterStop);
    monitor->stopMonitoring(); // idle: nothing to stop

    // After a full stop the monitor accepts a different delegate, unlike the second start above,
    // which came while it was running.
    monitor->startMonitoring(second);
    EXPECT_GE(monitor->monitoredDirectoryFileDescriptor(), 0);
    std::ofstream(scratch.path() / "c") << "c";
    EXPECT_TRUE(second->waitForMore(0));
    monitor->stopMonitoring();
    EXPECT_TRUE(waitUntilIdle(*monitor));
}

TEST(DirectoryMonitor, AWatchingMonitorOutlivesItsOwnerAndDropsEventsOfAGoneDelegate) {
    ScratchFolder scratch;
    auto monitor = DirectoryMonitor::make(dirUrl(scratch.path()));
    std::weak_ptr<DirectoryMonitor> weakMonitor = monitor;
    auto delegate = std::make_shared<Delegate>();
    std::weak_ptr<Delegate> weakDelegate = delegate;
    monitor->startMonitoring(delegate);
    monitor.reset();
    ASSERT_FALSE(weakMonitor.expired()); // held by its handlers
    // The monitor does not keep its delegate alive: dropping the test's pointer is enough to
    // destroy it while the watch goes on.
    delegate.reset();
    EXPECT_TRUE(weakDelegate.expired());
    std::ofstream(scratch.path() / "a") << "a"; // dropped without error
    std::this_thread::sleep_for(200ms);
    // A strong pointer is needed to call the monitor. It must be reset again below, or the last
    // check would fail because of the test's own reference.
    auto again = weakMonitor.lock();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->delegate(), nullptr);
    again->stopMonitoring();
    ASSERT_TRUE(waitUntilIdle(*again));
    again.reset();
    // The handlers may let go of the monitor slightly after it reports idle, so allow up to a
    // second.
    for (int i = 0; i < 100 && !weakMonitor.expired(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(weakMonitor.expired()); // the watch ended, so nothing holds it
}

TEST(DirectoryMonitor, AFolderThatCannotBeWatchedLeavesItIdleWithALine) {
    ScratchFolder scratch;
    const auto file = scratch.write("file", "x");
    struct Case {
        fs::path path;
        std::string reason;
    };
    // The second path exists but is a plain file, so the start must fail for not being a directory
    // rather than succeed on any path that opens.
    for (const Case& c : {Case{scratch.path() / "missing", "ENOENT('No such file or directory.')"},
                          Case{file, "ENOTDIR('Not a directory.')"}}) {
        // A capture for each case keeps the count of entries to a single attempt.
        plat::LogCapture capture;
        const auto monitor = DirectoryMonitor::make(dirUrl(c.path));
        monitor->startMonitoring(std::make_shared<Delegate>());
        EXPECT_EQ(monitor->monitoredDirectoryFileDescriptor(), -1);
        EXPECT_FALSE(monitor->directoryMonitorSource());
        const auto entries = capture.entries();
        ASSERT_EQ(entries.size(), 1u) << c.path;
        EXPECT_EQ(entries[0].level, plat::LogLevel::error);
        EXPECT_EQ(entries[0].message,
                  "Cannot watch the folder " + c.path.string() + ": " + c.reason);
    }
    // Once the folder exists, the same monitor can start.
    const auto monitor = DirectoryMonitor::make(dirUrl(scratch.path() / "later"));
    const auto delegate = std::make_shared<Delegate>();
    monitor->startMonitoring(delegate);
    // The failed start must leave nothing behind. Otherwise the next start would be taken for a
    // repeated one and ignored, as in the start-once test.
    EXPECT_EQ(monitor->monitoredDirectoryFileDescriptor(), -1);
    fs::create_directory(scratch.path() / "later");
    monitor->startMonitoring(delegate);
    EXPECT_GE(monitor->monitoredDirectoryFileDescriptor(), 0);
    std::ofstream(scratch.path() / "later" / "x") << "x";
    EXPECT_TRUE(delegate->waitForMore(0));
    monitor->stopMonitoring();
    EXPECT_TRUE(waitUntilIdle(*monitor));
}

} // namespace
