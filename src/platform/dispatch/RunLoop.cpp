/*
 * Alternates between running whatever is ready on a thread and sleeping in ppoll() until more may
 * be ready. Other threads change the queue, timer list or source list under mutex_, or set
 * stopRequested_, and then write to wakeFd_, which the sleeping loop polls beside the registered
 * descriptors. The change has to come before the write, so that a loop woken by it finds the work.
 * Blocks, timer callbacks and handlers are called with mutex_ released, since they may post, add,
 * remove or run the loop again. A pass therefore works from a snapshot and checks again before
 * calling.
 */
#include "platform/dispatch/RunLoop.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/InvokeOrStop.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

std::atomic<RunLoop*> mainLoopPointer{nullptr};

// Polls the descriptors; a negative timeout waits without end.
int pollDescriptors(std::vector<pollfd>& fds, double timeoutSeconds) {
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (timeoutSeconds >= 0) {
        // Beyond a day, wake up once a day: the loop looks at the clock again anyway.
        double bounded = std::min(timeoutSeconds, 86400.0);
        timeout.tv_sec = static_cast<time_t>(bounded);
        timeout.tv_nsec = static_cast<long>((bounded - static_cast<double>(timeout.tv_sec)) * 1e9);
        timeoutPointer = &timeout;
    }
    int result = ppoll(fds.data(), fds.size(), timeoutPointer, nullptr);
    if (result < 0 && errno != EINTR)
        fatalError(std::string("run loop cannot wait: ") + std::strerror(errno));
    return result;
}

} // namespace

RunLoop::RunLoop(bool isMain)
    : isMain_(isMain)
    , owner_(std::this_thread::get_id()) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        fatalError(std::string("run loop cannot make its wake-up descriptor: ") +
                   std::strerror(errno));
}

RunLoop::~RunLoop() {
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

std::shared_ptr<RunLoop> RunLoop::main() {
    // Never destroyed: other threads may post to it while the process exits.
    static auto* loop = [] {
        // The constructor is private, so std::make_shared cannot reach it. The loop must still be
        // owned by a shared_ptr, because add() hands weak_from_this() to timers.
        auto* made = new std::shared_ptr<RunLoop>(new RunLoop(true));
        mainLoopPointer.store(made->get(), std::memory_order_release);
        return made;
    }();
    return *loop;
}

std::shared_ptr<RunLoop> RunLoop::current() {
    if (isMainThread())
        return main();
    thread_local std::shared_ptr<RunLoop> loop(new RunLoop(false));
    return loop;
}

void RunLoop::wakeMainIfCreated() {
    if (auto* loop = mainLoopPointer.load(std::memory_order_acquire))
        loop->wake();
}

bool RunLoop::isCurrentThreadOwner() const {
    // The main loop asks isMainThread() instead of comparing ids, since main() may first be
    // called, and the loop made, on another thread.
    return isMain_ ? isMainThread() : std::this_thread::get_id() == owner_;
}

void RunLoop::requireOwner(const char* operation) const {
    if (!isCurrentThreadOwner())
        fatalError(std::string("RunLoop::") + operation + " called off the loop's own thread");
}

void RunLoop::wake() {
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can fail on an eventfd.
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

void RunLoop::perform(DispatchBlock block) {
    precondition(block != nullptr, "RunLoop::perform needs a block");
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(block));
    }
    wake();
}

void RunLoop::add(const std::shared_ptr<Timer>& timer) {
    precondition(timer != nullptr, "RunLoop::add needs a timer");
    {
        // Never hold a timer's lock while taking the loop's: the loop takes them the other way.
        std::lock_guard timerLock(timer->mutex_);
        if (!timer->valid_)
            return;
        if (timer->scheduled_) {
            if (timer->loop_.lock().get() != this)
                fatalError("a timer can be added to one run loop only");
            return;
        }
        // Claimed before the timer is in the list, so a second add() running at the same time
        // returns early and cannot enter it twice.
        timer->scheduled_ = true;
        timer->loop_ = weak_from_this();
    }
    {
        std::lock_guard lock(mutex_);
        timers_.push_back(timer);
    }
    // Invalidated in between: its removal found nothing to remove.
    if (!timer->isValid())
        removeTimer(timer.get());
    wake();
}

void RunLoop::removeTimer(const Timer* timer) {
    // Outlives the lock: dropping the last reference destroys the timer, and whatever that
    // destroys in turn may call back into this loop, which would deadlock on mutex_.
    std::shared_ptr<Timer> removed;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(timers_.begin(), timers_.end(),
                                  [&](const auto& entry) { return entry.get() == timer; });
        if (found == timers_.end())
            return;
        removed = std::move(*found);
        timers_.erase(found);
    }
    wake();
}

FileDescriptorSourceID RunLoop::addFileDescriptorSource(int fd, DispatchBlock onReadable) {
    precondition(fd >= 0, "a file-descriptor source needs a descriptor");
    precondition(onReadable != nullptr, "a file-descriptor source needs a handler");
    FileDescriptorSourceID id;
    {
        std::lock_guard lock(mutex_);
        id = nextSourceID_++;
        // The handler is shared so that a snapshot taken by dispatchReadableSources() keeps it
        // alive if it removes its own source while running.
        sources_.push_back({id, fd, std::make_shared<DispatchBlock>(std::move(onReadable))});
    }
    wake();
    return id;
}

void RunLoop::removeFileDescriptorSource(FileDescriptorSourceID id) {
    std::shared_ptr<DispatchBlock> removed;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(sources_.begin(), sources_.end(),
                                  [&](const Source& source) { return source.id == id; });
        if (found == sources_.end())
            return;
        removed = std::move(found->handler);
        sources_.erase(found);
    }
    wake();
}

std::size_t RunLoop::runPostedBlocks() {
    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        // Fixing the count leaves blocks posted during this pass for a later one, so a block that
        // posts itself again cannot hold up timers and sources. With three blocks queued and the
        // first posting a fourth, three run and the fourth waits.
        count = posted_.size();
    }
    std::size_t ran = 0;
    // One at a time from the front, so that a nested run keeps the posting order.
    for (; ran < count; ++ran) {
        DispatchBlock block;
        {
            std::lock_guard lock(mutex_);
            // A nested run inside an earlier block may have taken the rest.
            if (posted_.empty())
                break;
            block = std::move(posted_.front());
            posted_.pop_front();
        }
        detail::invokeOrStop("a block on a run loop", block);
    }
    return ran;
}

std::size_t RunLoop::fireDueTimers() {
    double now = currentClock()->now();
    std::vector<std::shared_ptr<Timer>> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& timer : timers_) {
            std::lock_guard timerLock(timer->mutex_);
            // firing_ is set while the timer's block runs, so a run nested in that block does not
            // start it again.
            if (timer->valid_ && !timer->firing_ && timer->fireDate_ <= now)
                due.push_back(timer);
        }
    }
    // timers_ is in the order timers were added, so a stable sort keeps that order for equal
    // deadlines.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->fireDate() < b->fireDate(); });
    std::size_t fired = 0;
    // fireIfDue() checks validity and date again, since a timer earlier in the batch may have
    // invalidated or postponed this one.
    for (const auto& timer : due)
        if (timer->fireIfDue(now))
            ++fired;
    return fired;
}

std::size_t RunLoop::dispatchReadableSources() {
    std::vector<Source> sources;
    {
        std::lock_guard lock(mutex_);
        sources = sources_;
    }
    if (sources.empty())
        return 0;
    std::vector<pollfd> fds;
    for (const auto& source : sources)
        fds.push_back({source.fd, POLLIN, 0});
    if (pollDescriptors(fds, 0) <= 0)
        return 0;
    std::size_t ran = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        short events = fds[i].revents;
        if (events == 0)
            continue;
        {
            // The handler of an earlier source may have removed this one.
            std::lock_guard lock(mutex_);
            bool stillThere = std::any_of(sources_.begin(), sources_.end(),
                                          [&](const Source& s) { return s.id == sources[i].id; });
            if (!stillThere)
                continue;
        }
        // A closed descriptor would make ppoll() return at once on each wait, and the loop would
        // spin instead of sleeping.
        if (events & POLLNVAL) {
            std::fprintf(stderr, "RunLoop: descriptor %d was closed while watched; dropping it\n",
                         sources[i].fd);
            removeFileDescriptorSource(sources[i].id);
            continue;
        }
        detail::invokeOrStop("a file-descriptor handler", *sources[i].handler);
        ++ran;
    }
    return ran;
}

std::size_t RunLoop::runReadyWork() {
    std::size_t ran = runPostedBlocks();
    ran += fireDueTimers();
    ran += dispatchReadableSources();
    return ran;
}

double RunLoop::nextTimerDeadline() const {
    double next = infinity;
    std::lock_guard lock(mutex_);
    for (const auto& timer : timers_) {
        std::lock_guard timerLock(timer->mutex_);
        // A timer whose block is running may still have its old, passed date. Counting it would
        // give a nested run a timeout of zero again and again.
        if (timer->valid_ && !timer->firing_)
            next = std::min(next, timer->fireDate_);
    }
    return next;
}

bool RunLoop::consumeStop() {
    // Reading and clearing in one step lets a single run take the request: a nested run returns
    // and the outer one goes on.
    return stopRequested_.exchange(false);
}

void RunLoop::waitForWork(double deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!posted_.empty())
            return;
    }
    if (stopRequested_)
        return;
    auto clock = currentClock();
    double wakeAt = std::min(deadline, nextTimerDeadline());
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        for (const auto& source : sources_)
            fds.push_back({source.fd, POLLIN, 0});
    }
    double timeout;
    if (clock->isManual()) {
        // Nothing to sleep for on a clock that stands still: look once, then move the clock.
        timeout = std::isfinite(wakeAt) ? 0 : -1;
    } else {
        // An overdue date is raised to zero, because a negative timeout would wait without end.
        timeout = std::isfinite(wakeAt) ? std::max(0.0, wakeAt - clock->now()) : -1;
    }
    int ready = pollDescriptors(fds, timeout);
    // The read sets the counter back to zero; left readable, wakeFd_ would end each later wait at
    // once. Several wakes before it collapse into one.
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
    }
    // With the manual clock at 10, the run ending at 15 and a timer due at 12, wakeAt is 12 and
    // the clock skips there, so the next pass can fire the timer. If a descriptor or a wake-up was
    // ready, the clock stays put and that work goes first.
    if (ready == 0 && clock->isManual() && std::isfinite(wakeAt))
        clock->skipTo(wakeAt);
}

std::size_t RunLoop::runUntilIdle() {
    requireOwner("runUntilIdle");
    std::size_t total = 0;
    while (std::size_t ran = runReadyWork())
        total += ran;
    return total;
}

void RunLoop::run() {
    requireOwner("run");
    for (;;) {
        // The pass comes before the check, so a stop() made before run() still lets one pass
        // happen.
        runReadyWork();
        if (consumeStop())
            return;
        waitForWork(infinity);
    }
}

void RunLoop::run(double seconds) {
    requireOwner("run");
    auto clock = currentClock();
    // NaN counts as zero, as a NaN end would never compare as reached. Zero or a negative time
    // gives one pass.
    double end = clock->now() + (std::isnan(seconds) ? 0 : seconds);
    for (;;) {
        runReadyWork();
        if (consumeStop() || clock->now() >= end)
            return;
        waitForWork(end);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeout) {
    requireOwner("runUntil");
    precondition(predicate != nullptr, "RunLoop::runUntil needs a predicate");
    auto clock = currentClock();
    double end = clock->now() + (std::isnan(timeout) ? 0 : timeout);
    for (;;) {
        // Already true on entry means no pass is run. Between passes the loop sleeps, so a change
        // made by another thread is noticed only after something ends the wait, such as perform().
        if (predicate())
            return true;
        runReadyWork();
        if (predicate())
            return true;
        if (consumeStop() || clock->now() >= end)
            return false;
        waitForWork(end);
    }
}

void RunLoop::stop() {
    stopRequested_ = true;
    wake();
}

} // namespace plat
