#pragma once
// A file-system-object source: runs its event handler on its queue when a watched folder
// changes. Linux has no descriptor opened for events only; openFolderForEvents makes an inotify
// descriptor watching one folder, and the source reads that descriptor. Its owner closes it,
// in the cancel handler, as with any descriptor a source reads.
//
// Events: write (an entry of the folder was created, removed or renamed; also an overflow of
// the kernel's queue, when what happened is unknown), delete (the folder itself was removed)
// and rename (the folder itself was moved). Entries of sub-folders and writes into files do
// not count. Events that come close together reach the handler as one call; data() tells the
// running handler which came.
//
// Lifecycle as the timer source: a source starts inactive; resume() or activate() starts
// delivery, suspend() holds it (events meanwhile arrive as one call on resume), cancel() stops
// reading the descriptor before it returns and submits the cancel handler once a running event
// handler has returned. Handler runs never overlap, also on a concurrent queue. Resuming more
// often than suspending stops the program. Dropping the last reference ends the source.

#include "platform/dispatch/DispatchBlock.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

class DispatchQueue;

struct FileSystemEvent {
    std::uint32_t rawValue = 0;

    static constexpr FileSystemEvent delete_() { return {1u << 0}; }
    static constexpr FileSystemEvent write() { return {1u << 1}; }
    static constexpr FileSystemEvent rename() { return {1u << 5}; }

    constexpr bool contains(FileSystemEvent other) const {
        return (rawValue & other.rawValue) == other.rawValue && other.rawValue != 0;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }
    friend constexpr FileSystemEvent operator|(FileSystemEvent a, FileSystemEvent b) {
        return {a.rawValue | b.rawValue};
    }
    friend constexpr FileSystemEvent operator&(FileSystemEvent a, FileSystemEvent b) {
        return {a.rawValue & b.rawValue};
    }
    friend constexpr bool operator==(FileSystemEvent, FileSystemEvent) = default;
};

// An inotify descriptor (close-on-exec, non-blocking) that watches the folder at the path for
// the three events; -1 with errno set when the path is missing (ENOENT), not a folder (ENOTDIR),
// or the kernel's inotify limits are reached (EMFILE, ENOSPC).
int openFolderForEvents(const std::string& path);

class DispatchSourceFileSystemObject final
    : public std::enable_shared_from_this<DispatchSourceFileSystemObject> {
public:
    // fileDescriptor: from openFolderForEvents. Without a queue the handler runs on the default
    // global queue. Throws std::system_error when no thread can be started to read it.
    static std::shared_ptr<DispatchSourceFileSystemObject>
    make(int fileDescriptor, FileSystemEvent eventMask,
         std::shared_ptr<DispatchQueue> queue = nullptr);
    ~DispatchSourceFileSystemObject();
    DispatchSourceFileSystemObject(const DispatchSourceFileSystemObject&) = delete;
    DispatchSourceFileSystemObject& operator=(const DispatchSourceFileSystemObject&) = delete;

    void setEventHandler(DispatchBlock handler);
    void setCancelHandler(DispatchBlock handler);

    void activate();
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;

    int handle() const { return fd_; }
    FileSystemEvent mask() const { return mask_; }
    // The events of the call the handler is running for.
    FileSystemEvent data() const;

    struct PassKey {};
    DispatchSourceFileSystemObject(PassKey, int fileDescriptor, FileSystemEvent eventMask,
                                   std::shared_ptr<DispatchQueue> queue);

private:
    void readLoop();
    void stopReading();
    void scheduleLocked();
    void deliver();

    const int fd_;
    const FileSystemEvent mask_;
    const std::shared_ptr<DispatchQueue> queue_;
    int wakeFd_ = -1;
    std::thread reader_;
    std::once_flag stopOnce_;

    mutable std::mutex mutex_;
    DispatchBlock handler_;
    DispatchBlock cancelHandler_;
    DispatchBlock pendingCancelHandler_;
    FileSystemEvent pending_;
    FileSystemEvent data_;
    bool deliveryQueued_ = false;
    bool handlerRunning_ = false;
    long suspendCount_ = 1;
    bool activated_ = false;
    bool cancelled_ = false;
};

} // namespace plat
