/*
 * Turns inotify records for a folder into handler calls on a queue. A thread started by the
 * constructor blocks in poll() and merges what it reads into pending_; scheduleLocked() keeps at
 * most one deliver() queued, which moves pending_ to data_ and runs the handler. Events that
 * arrive during that run stay in pending_ and are scheduled when it ends. mutex_ guards the
 * handlers, flags and event sets, and is released while the handler runs. cancel() and the
 * destructor both end the thread through an eventfd.
 */
#include "platform/dispatch/DispatchSourceFileSystemObject.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace plat {

namespace {

// IN_ONLYDIR is no event: it makes adding the watch fail for a path that is not a folder.
// IN_Q_OVERFLOW is not listed because the kernel reports it unasked.
constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

FileSystemEvent eventsOf(std::uint32_t inotifyMask) {
    FileSystemEvent events;
    if (inotifyMask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_Q_OVERFLOW))
        events = events | FileSystemEvent::write();
    if (inotifyMask & IN_DELETE_SELF)
        events = events | FileSystemEvent::delete_();
    if (inotifyMask & IN_MOVE_SELF)
        events = events | FileSystemEvent::rename();
    return events;
}

} // namespace

int openFolderForEvents(const std::string& path) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::inotify_add_watch(fd, path.c_str(), watchedEvents) < 0) {
        // close() may overwrite errno, which tells the caller why the watch failed.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

DispatchSourceFileSystemObject::DispatchSourceFileSystemObject(PassKey, int fileDescriptor,
                                                               FileSystemEvent eventMask,
                                                               std::shared_ptr<DispatchQueue> queue)
    : fd_(fileDescriptor)
    , mask_(eventMask)
    , queue_(queue ? std::move(queue) : DispatchQueue::global()) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    // No destructor runs for an object whose constructor throws, so wakeFd_ has to be closed here
    // when the thread cannot start.
    try {
        // suspendCount_ is still 1, so events read before make() returns only gather in pending_,
        // and weak_from_this() is not needed before a shared_ptr owns the object.
        reader_ = std::thread([this] { readLoop(); });
    } catch (...) {
        ::close(wakeFd_);
        throw;
    }
}

std::shared_ptr<DispatchSourceFileSystemObject>
DispatchSourceFileSystemObject::make(int fileDescriptor, FileSystemEvent eventMask,
                                     std::shared_ptr<DispatchQueue> queue) {
    return std::make_shared<DispatchSourceFileSystemObject>(PassKey{}, fileDescriptor, eventMask,
                                                            std::move(queue));
}

// The thread polls wakeFd_ and uses this object, so it is joined before either goes; fd_ is left
// open for its owner.
DispatchSourceFileSystemObject::~DispatchSourceFileSystemObject() {
    stopReading();
    ::close(wakeFd_);
}

void DispatchSourceFileSystemObject::readLoop() {
    // Large enough for any one event with its name, aligned as the kernel writes them.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (true) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return; // the descriptor was closed or is not readable: nothing more will come
        if (!(fds[0].revents & POLLIN))
            continue;
        // One read per wake-up: a descriptor made blocking elsewhere must not hold the reader
        // when nothing more has come; what is left makes poll report it again.
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0)
            continue;
        FileSystemEvent events;
        // Records vary in length: a 16-byte header, then len bytes of name. In a read of 48 bytes,
        // a first record with len 16 moves offset to 32 and a second with len 0 moves it to 48,
        // which ends the loop.
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            events = events | eventsOf(event.mask);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
        // With a mask of delete and rename (1 | 32 = 33), a batch of write and delete (3) leaves 3
        // & 33 = 1, delete alone.
        events = events & mask_;
        if (events.isEmpty())
            continue;
        std::lock_guard lock(mutex_);
        pending_ = pending_ | events;
        scheduleLocked();
    }
}

void DispatchSourceFileSystemObject::stopReading() {
    // Joining twice is an error, and both cancel() and the destructor come here; a second caller
    // waits until the first has finished.
    std::call_once(stopOnce_, [this] {
        const std::uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) {
            // The counter cannot overflow from one write; the reader wakes all the same.
        }
        if (reader_.joinable())
            reader_.join();
    });
}

void DispatchSourceFileSystemObject::setEventHandler(DispatchBlock handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_)
        handler_ = std::move(handler);
}

void DispatchSourceFileSystemObject::setCancelHandler(DispatchBlock handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_)
        cancelHandler_ = std::move(handler);
}

void DispatchSourceFileSystemObject::activate() {
    std::lock_guard lock(mutex_);
    if (activated_)
        return;
    activated_ = true;
    // Cannot go below 0: the count starts at 1, and resume(), the other place that lowers it, sets
    // activated_ too.
    --suspendCount_;
    scheduleLocked();
}

void DispatchSourceFileSystemObject::resume() {
    std::lock_guard lock(mutex_);
    if (suspendCount_ == 0)
        fatalError("DispatchSourceFileSystemObject resumed more often than suspended");
    activated_ = true;
    --suspendCount_;
    scheduleLocked();
}

void DispatchSourceFileSystemObject::suspend() {
    std::lock_guard lock(mutex_);
    suspendCount_ = checkedAdd(suspendCount_, 1L);
}

// The mutex is released before stopReading() joins the thread, because the reader takes it to
// record events and a join under the lock could wait forever.
void DispatchSourceFileSystemObject::cancel() {
    DispatchBlock cancelHandler;
    DispatchBlock released;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        // Drops what the handler holds; a handler still running keeps its own copy.
        released = std::move(handler_);
        handler_ = nullptr;
        cancelHandler = std::move(cancelHandler_);
        cancelHandler_ = nullptr;
    }
    // After this the descriptor is never read again, so the cancel handler may close it.
    stopReading();
    {
        // cancelled_ is already set, so deliver() can start no new handler; one that began earlier
        // may still be running, and then deliver() submits the cancel handler.
        std::lock_guard lock(mutex_);
        if (handlerRunning_) {
            // Submitted when the running handler returns, never beside it.
            pendingCancelHandler_ = std::move(cancelHandler);
            return;
        }
    }
    if (cancelHandler)
        queue_->async(std::move(cancelHandler));
}

bool DispatchSourceFileSystemObject::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

FileSystemEvent DispatchSourceFileSystemObject::data() const {
    std::lock_guard lock(mutex_);
    return data_;
}

// Call with mutex_ held. Each change that could allow a delivery (new events, activation,
// resuming, the end of a handler run) calls this, and it does nothing until all conditions hold.
void DispatchSourceFileSystemObject::scheduleLocked() {
    if (deliveryQueued_ || handlerRunning_ || cancelled_ || suspendCount_ > 0 || pending_.isEmpty())
        return;
    deliveryQueued_ = true;
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->deliver();
    });
}

void DispatchSourceFileSystemObject::deliver() {
    DispatchBlock handler;
    {
        std::lock_guard lock(mutex_);
        deliveryQueued_ = false;
        // The source may have been suspended or cancelled since this was queued. When suspended,
        // pending_ is kept and resume() schedules it again.
        if (cancelled_ || suspendCount_ > 0 || pending_.isEmpty())
            return;
        data_ = pending_;
        pending_ = {};
        handler = handler_;
        handlerRunning_ = true;
    }
    if (handler)
        handler();
    std::unique_lock lock(mutex_);
    handlerRunning_ = false;
    if (pendingCancelHandler_) {
        DispatchBlock cancelHandler = std::move(pendingCancelHandler_);
        pendingCancelHandler_ = nullptr;
        lock.unlock();
        queue_->async(std::move(cancelHandler));
        return;
    }
    scheduleLocked();
}

} // namespace plat
