/*
 * Ties an inotify descriptor and a dispatch source to one watch. startMonitoring opens the folder,
 * gives the descriptor to a source, installs both handlers and resumes it; events then reach the
 * delegate through the event handler. stopMonitoring asks for cancellation, and the cancel handler
 * closes the descriptor and clears the fields. The mutex guards the delegate, descriptor and
 * source, which callers and handlers share.
 */
#include "tolvane/system/DirectoryMonitor.hpp"

#include "platform/foundation/POSIXError.hpp"
#include "tolvane/system/ErrorCodeTables.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tz {

namespace {

const plat::Logger& monitorLog() {
    static const plat::Logger logger = tolvaneLogger("DirectoryMonitor");
    return logger;
}

std::string reasonOf(int linuxErrno) {
    std::string reason;
    if (const auto code = plat::posixErrorCodeFromErrno(linuxErrno))
        reason = desc(*code);
    else
        reason = std::strerror(linuxErrno);
    // From inotify, ENOSPC means that the watches are used up, not that a disk is full, hence the
    // added hint.
    if (linuxErrno == ENOSPC || linuxErrno == EMFILE)
        reason += " (the inotify limits of the kernel are reached)";
    return reason;
}

} // namespace

DirectoryMonitor::DirectoryMonitor(PassKey, const plat::URL& url)
    : directoryMonitorQueue_(plat::DispatchQueue::make("com.floxwyn.tolvane.DirectoryMonitor",
                                                       plat::QualityOfService::unspecified,
                                                       plat::DispatchQueue::Attributes::concurrent))
    , url_(url) {}

std::shared_ptr<DirectoryMonitor> DirectoryMonitor::make(const plat::URL& url) {
    return std::make_shared<DirectoryMonitor>(PassKey{}, url);
}

void DirectoryMonitor::startMonitoring(const std::shared_ptr<DirectoryMonitorDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    // Both fields stay set until the cancel handler has run, so a start right after stopMonitoring
    // may still find them and do nothing.
    if (directoryMonitorSource_ || monitoredDirectoryFileDescriptor_ != -1)
        return;
    delegate_ = delegate;
    const int fd = plat::openFolderForEvents(url_.path());
    if (fd < 0) {
        // Saved at once, since the calls made for the log line may change errno.
        const int saved = errno;
        monitorLog().error("Cannot watch the folder %{public}s: %{public}s", url_.path(),
                           reasonOf(saved));
        return;
    }
    std::shared_ptr<plat::DispatchSourceFileSystemObject> source;
    // If make throws, no cancel handler exists to close the descriptor, so it is closed here. The
    // fields still have their idle values, so a later start can try again.
    try {
        source = plat::DispatchSourceFileSystemObject::make(fd,
                                                            plat::FileSystemEvent::write() |
                                                                plat::FileSystemEvent::delete_() |
                                                                plat::FileSystemEvent::rename(),
                                                            directoryMonitorQueue_);
    } catch (const std::exception& error) {
        ::close(fd);
        monitorLog().error("Cannot watch the folder %{public}s: %{public}s", url_.path(),
                           std::string(error.what()));
        return;
    }
    monitoredDirectoryFileDescriptor_ = fd;
    directoryMonitorSource_ = source;
    // The handlers hold the monitor until the source is cancelled.
    source->setEventHandler([self = shared_from_this()] {
        // delegate() releases the mutex before it returns a strong pointer, so the delegate stays
        // alive during the call and may itself call stopMonitoring or setDelegate.
        if (auto delegate = self->delegate())
            delegate->directoryMonitorDidObserveChange(*self);
    });
    source->setCancelHandler([self = shared_from_this()] {
        std::lock_guard lock(self->mutex_);
        ::close(self->monitoredDirectoryFileDescriptor_);
        self->monitoredDirectoryFileDescriptor_ = -1;
        self->directoryMonitorSource_ = nullptr;
    });
    // Comes last, so that events find both handlers and both fields in place.
    source->resume();
}

void DirectoryMonitor::stopMonitoring() {
    std::shared_ptr<plat::DispatchSourceFileSystemObject> source;
    {
        std::lock_guard lock(mutex_);
        source = directoryMonitorSource_;
    }
    // Called with the mutex released, so a cancel handler that runs meanwhile can take it.
    if (source)
        source->cancel();
}

std::shared_ptr<DirectoryMonitorDelegate> DirectoryMonitor::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void DirectoryMonitor::setDelegate(const std::shared_ptr<DirectoryMonitorDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::int32_t DirectoryMonitor::monitoredDirectoryFileDescriptor() const {
    std::lock_guard lock(mutex_);
    return monitoredDirectoryFileDescriptor_;
}

std::shared_ptr<plat::DispatchSourceFileSystemObject>
DirectoryMonitor::directoryMonitorSource() const {
    std::lock_guard lock(mutex_);
    return directoryMonitorSource_;
}

} // namespace tz
