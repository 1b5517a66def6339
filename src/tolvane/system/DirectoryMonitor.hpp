#pragma once
// Watches one folder and tells a delegate, on the monitor's own queue, each time an entry of the
// folder is created, removed or renamed, or the folder itself is removed or renamed; it says only
// that something changed. Writes into files and changes inside sub-folders do not count; events
// close together may arrive as one call.
//
// While watching, the source's handlers hold the monitor, so it keeps watching after its owner
// lets it go, until stopMonitoring(). A folder that cannot be watched (missing, not a folder,
// the kernel's inotify limits) leaves the monitor idle with an error line naming the folder and
// the reason; startMonitoring may be called again. The delegate is held weakly: once it is gone,
// events are dropped.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSourceFileSystemObject.hpp"
#include "platform/foundation/URL.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tz {

class DirectoryMonitor;

class DirectoryMonitorDelegate {
public:
    virtual ~DirectoryMonitorDelegate() = default;
    virtual void directoryMonitorDidObserveChange(DirectoryMonitor& directoryMonitor) = 0;
};

class DirectoryMonitor final : public std::enable_shared_from_this<DirectoryMonitor> {
public:
    static std::shared_ptr<DirectoryMonitor> make(const plat::URL& url);

    // Does nothing while a source or a descriptor exists; the delegate is then not stored.
    void startMonitoring(const std::shared_ptr<DirectoryMonitorDelegate>& delegate);
    // Cancels the source; its cancel handler closes the descriptor on the monitor's queue.
    void stopMonitoring();

    std::shared_ptr<DirectoryMonitorDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<DirectoryMonitorDelegate>& delegate);
    // The inotify descriptor while watching, -1 when idle.
    std::int32_t monitoredDirectoryFileDescriptor() const;
    std::shared_ptr<plat::DispatchSourceFileSystemObject> directoryMonitorSource() const;
    const std::shared_ptr<plat::DispatchQueue>& directoryMonitorQueue() const {
        return directoryMonitorQueue_;
    }
    const plat::URL& url() const { return url_; }

    struct PassKey {};
    DirectoryMonitor(PassKey, const plat::URL& url);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<DirectoryMonitorDelegate> delegate_;
    std::int32_t monitoredDirectoryFileDescriptor_ = -1;
    const std::shared_ptr<plat::DispatchQueue> directoryMonitorQueue_;
    std::shared_ptr<plat::DispatchSourceFileSystemObject> directoryMonitorSource_;
    const plat::URL url_;
};

} // namespace tz
