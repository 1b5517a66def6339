/*
 * Tests a source that reports changes to an open folder, using real temporary folders. The helper
 * watch() opens a folder, makes an inactive source and connects it to a Recorder, whose mutex and
 * condition variable carry events from the queue's threads to the test. A test then changes the
 * folder and either waits for calls up to a time limit or lets a fixed time pass to show that none
 * came. The descriptor is closed on the test's side, in a cancel handler or after cancel().
 */
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSourceFileSystemObject.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using plat::DispatchQueue;
using plat::DispatchSourceFileSystemObject;
using plat::FileSystemEvent;
using namespace std::chrono_literals;

const FileSystemEvent allEvents =
    FileSystemEvent::write() | FileSystemEvent::delete_() | FileSystemEvent::rename();

struct Scratch {
    Scratch() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. The pointer
        // it returns refers to that buffer and is copied into path.
        std::string pattern = (fs::temp_directory_path() / "floxwyn-fso-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        // With the error_code overload, a file-system error during cleanup does not throw out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// What the handler saw, with a wait for the next call.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FileSystemEvent> calls;
    bool cancelled = false;

    void record(FileSystemEvent events) {
        std::lock_guard lock(mutex);
        calls.push_back(events);
        changed.notify_all();
    }
    bool waitForCalls(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping, so calls that came earlier count too. False
        // means the time ran out, which tests also use to show that nothing was delivered.
        return changed.wait_for(lock, timeout, [&] { return calls.size() >= count; });
    }
    // Until the calls so far carry the events.
    bool waitForEvents(FileSystemEvent events) {
        std::unique_lock lock(mutex);
        // Changes may be spread over several calls, so the calls are merged first: a write in one
        // and a rename in another satisfy a wait for both.
        return changed.wait_for(lock, 5s, [&] {
            FileSystemEvent seen;
            for (auto e : calls)
                seen = seen | e;
            return seen.contains(events);
        });
    }
    bool waitForCancel() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return cancelled; });
    }
    FileSystemEvent all() {
        std::lock_guard lock(mutex);
        FileSystemEvent events;
        for (auto e : calls)
            events = events | e;
        return events;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Returns the source still inactive, so the caller must resume it. Both handlers keep a reference
// to recorder, which therefore has to outlive them.
std::shared_ptr<DispatchSourceFileSystemObject> watch(const fs::path& folder, Recorder& recorder,
                                                      int& fd) {
    fd = plat::openFolderForEvents(folder.string());
    EXPECT_GE(fd, 0) << folder;
    auto queue = DispatchQueue::make("test.fso", plat::QualityOfService::unspecified,
                                     DispatchQueue::Attributes::concurrent);
    auto source = DispatchSourceFileSystemObject::make(fd, allEvents, queue);
    // The source holds its handler, so a strong pointer captured there would form a cycle and keep
    // the source alive.
    std::weak_ptr<DispatchSourceFileSystemObject> weak = source;
    source->setEventHandler([weak, &recorder] {
        if (auto s = weak.lock())
            recorder.record(s->data());
    });
    // fd is copied because the parameter refers to a variable of the caller. Notifying under the
    // lock keeps a waiter from going on while the handler still uses recorder.
    source->setCancelHandler([&recorder, fd] {
        ::close(fd);
        std::lock_guard lock(recorder.mutex);
        recorder.cancelled = true;
        recorder.changed.notify_all();
    });
    return source;
}

TEST(DispatchSourceFileSystemObject, OpeningRefusesWhatCannotBeWatched) {
    Scratch scratch;
    std::ofstream(scratch.path / "file") << "x";
    struct Case {
        fs::path path;
        int errorNumber;
    };
    for (const Case& c :
         {Case{scratch.path / "missing", ENOENT}, Case{scratch.path / "file", ENOTDIR}}) {
        // Cleared so that the value checked below must come from this call and not from an earlier
        // failure.
        errno = 0;
        EXPECT_EQ(plat::openFolderForEvents(c.path.string()), -1) << c.path;
        EXPECT_EQ(errno, c.errorNumber) << c.path;
    }
}

TEST(DispatchSourceFileSystemObject, EntryChangesAreWritesAndTheFolderItselfIsDeleteOrRename) {
    Scratch scratch;
    fs::create_directory(scratch.path / "watched");
    fs::create_directory(scratch.path / "watched" / "sub");
    std::ofstream(scratch.path / "watched" / "existing") << "x";
    Recorder recorder;
    int fd = -1;
    auto source = watch(scratch.path / "watched", recorder, fd);
    EXPECT_EQ(source->handle(), fd);

    // Inactive: nothing is delivered, but nothing is lost either.
    std::ofstream(scratch.path / "watched" / "early") << "x";
    EXPECT_FALSE(recorder.waitForCalls(1, 200ms));
    source->resume();
    // The file was created before resume, so its arrival now shows that changes are collected from
    // the time the source is made.
    ASSERT_TRUE(recorder.waitForCalls(1));
    EXPECT_EQ(recorder.all(), FileSystemEvent::write());

    // Writing into a file and changes inside a sub-folder are not the folder's own events.
    const auto before = recorder.count();
    // Both existing and sub were there before the source was made, so these steps add or remove no
    // entry of the watched folder itself.
    std::ofstream(scratch.path / "watched" / "existing", std::ios::app) << "more";
    std::ofstream(scratch.path / "watched" / "sub" / "inner") << "x";
    fs::remove(scratch.path / "watched" / "sub" / "inner");
    EXPECT_FALSE(recorder.waitForCalls(before + 1, 300ms));

    // The descriptor refers to the folder and not to its path, so the source must still report the
    // removal under the new name.
    fs::rename(scratch.path / "watched", scratch.path / "moved");
    EXPECT_TRUE(recorder.waitForEvents(FileSystemEvent::rename()));
    // Removing the entries first gives writes, then the folder's own removal.
    fs::remove_all(scratch.path / "moved");
    EXPECT_TRUE(recorder.waitForEvents(FileSystemEvent::delete_()));
    source->cancel();
    // The cancel handler refers to recorder, so the test waits for it before that local goes away.
    EXPECT_TRUE(recorder.waitForCancel());
}

TEST(DispatchSourceFileSystemObject, TheMaskFiltersAndSuspendedEventsArriveAsOne) {
    Scratch scratch;
    const int fd = plat::openFolderForEvents(scratch.path.string());
    ASSERT_GE(fd, 0);
    Recorder recorder;
    auto source = DispatchSourceFileSystemObject::make(fd, FileSystemEvent::rename(),
                                                       DispatchQueue::make("test.mask"));
    // A raw pointer avoids the ownership cycle as well, but it relies on source staying in scope
    // for as long as the handler can run.
    source->setEventHandler([&recorder, raw = source.get()] { recorder.record(raw->data()); });
    source->resume();
    std::ofstream(scratch.path / "a") << "x";
    EXPECT_FALSE(recorder.waitForCalls(1, 300ms)); // writes are not asked for
    source->cancel();
    ::close(fd);

    const int fd2 = plat::openFolderForEvents(scratch.path.string());
    auto held =
        DispatchSourceFileSystemObject::make(fd2, allEvents, DispatchQueue::make("test.held"));
    held->setEventHandler([&recorder, raw = held.get()] { recorder.record(raw->data()); });
    held->resume();
    // Resumed first and then suspended, so this covers holding events on an active source, not on
    // one that was never started.
    held->suspend();
    for (int i = 0; i < 5; ++i)
        std::ofstream(scratch.path / ("f" + std::to_string(i))) << "x";
    // Long enough for the reader to take every event before the source resumes.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(recorder.count(), 0u);
    held->resume();
    // The five new files must be merged into one call, and the count must still be 1 after another
    // 200 ms.
    ASSERT_TRUE(recorder.waitForCalls(1));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.count(), 1u);
    held->cancel();
    ::close(fd2);
}

TEST(DispatchSourceFileSystemObject, CancelWaitsForTheRunningHandlerAndStopsDelivery) {
    Scratch scratch;
    const int fd = plat::openFolderForEvents(scratch.path.string());
    ASSERT_GE(fd, 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool inHandler = false, release = false, handlerDone = false, cancelRan = false,
         cancelBeforeHandlerEnded = false;
    int calls = 0;
    auto source = DispatchSourceFileSystemObject::make(
        fd, allEvents,
        DispatchQueue::make("test.cancel", plat::QualityOfService::unspecified,
                            DispatchQueue::Attributes::concurrent));
    source->setEventHandler([&] {
        std::unique_lock lock(mutex);
        ++calls;
        inHandler = true;
        changed.notify_all();
        // The wait gives up the mutex while it sleeps, so the test can check cancelRan and set
        // release while this handler is still in its call.
        changed.wait(lock, [&] { return release; });
        handlerDone = true;
    });
    source->setCancelHandler([&] {
        std::lock_guard lock(mutex);
        // The queue is concurrent and would let both handlers run together, so it is the source
        // that has to keep them apart.
        cancelBeforeHandlerEnded = !handlerDone;
        cancelRan = true;
        ::close(fd);
        changed.notify_all();
    });
    source->resume();
    std::ofstream(scratch.path / "a") << "x";
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return inHandler; }));
    }
    source->cancel(); // returns at once; the handler is still running
    EXPECT_TRUE(source->isCancelled());
    // A change made after cancel while the first handler is still blocked. It must be dropped,
    // which is why calls is 1 at the end.
    std::ofstream(scratch.path / "b") << "x";
    std::this_thread::sleep_for(100ms);
    {
        std::unique_lock lock(mutex);
        EXPECT_FALSE(cancelRan);
        release = true;
        changed.notify_all();
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return cancelRan; }));
        EXPECT_FALSE(cancelBeforeHandlerEnded);
    }
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 1);
}

TEST(DispatchSourceFileSystemObjectDeathTest, ResumingMoreThanSuspendingStops) {
    Scratch scratch;
    // The first resume ends the inactive state a source is made in, so the second has no
    // suspension left to undo.
    EXPECT_DEATH(
        {
            const int fd = plat::openFolderForEvents(scratch.path.string());
            auto source = DispatchSourceFileSystemObject::make(fd, allEvents);
            source->resume();
            source->resume();
        },
        "resumed more often than suspended");
}

} // namespace
