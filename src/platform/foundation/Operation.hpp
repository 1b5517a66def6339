#pragma once
// Operations and operation queues over the dispatch thread pool.
//
// - An Operation reports its life through three properties, isExecuting, isFinished and
//   isCancelled, and announces their changes by key ("isExecuting", "isFinished",
//   "isCancelled", or any key a subclass uses) to its observers, before (prior) and after each
//   change. A subclass that keeps its own state overrides the getters, start() and cancel(), and
//   announces its changes itself.
// - The base start() runs main() on the calling thread between executing and finished; a
//   cancelled operation goes straight to finished without main().
// - The completion block runs once, on the thread that announced the change of "isFinished" to
//   true, after the change.
// - An OperationQueue starts its operations on pool threads, highest queue priority first, then
//   in the order they were added, at most maxConcurrentOperationCount at once (-1: no limit).
//   It learns of an end from "isFinished", so an operation that never finishes keeps its slot.
//   The queue keeps its operations alive until they finish.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    enum class QueuePriority { veryLow = -8, low = -4, normal = 0, high = 4, veryHigh = 8 };
    // key, and whether the change is still to come (will-change) or done (did-change).
    using Observer = std::function<void(Operation&, std::string_view key, bool prior)>;

    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    virtual void start();
    virtual void main() {}
    virtual void cancel();

    virtual bool isExecuting() const { return executing_.load(); }
    virtual bool isFinished() const { return finished_.load(); }
    virtual bool isCancelled() const { return cancelled_.load(); }
    virtual bool isAsynchronous() const { return false; }

    std::function<void()> completionBlock() const;
    void setCompletionBlock(std::function<void()> block);

    QueuePriority queuePriority() const { return priority_.load(); }
    void setQueuePriority(QueuePriority priority) { priority_.store(priority); }

    // Returns a token for removeObserver.
    std::uint64_t addObserver(Observer observer);
    void removeObserver(std::uint64_t token);

    void willChangeValueForKey(std::string_view key);
    void didChangeValueForKey(std::string_view key);

private:
    void announce(std::string_view key, bool prior);

    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> completionRan_{false};
    std::atomic<QueuePriority> priority_{QueuePriority::normal};

    mutable std::mutex mutex_;
    std::function<void()> completionBlock_;
    std::vector<std::pair<std::uint64_t, Observer>> observers_;
    std::uint64_t nextToken_ = 1;
};

class OperationQueue final : public std::enable_shared_from_this<OperationQueue> {
public:
    static std::shared_ptr<OperationQueue> make(int maxConcurrentOperationCount = -1);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Adding an operation twice, or one that is executing or finished, stops the program.
    void addOperation(const std::shared_ptr<Operation>& operation);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    // Operations added and not yet finished.
    std::size_t operationCount() const;
    // Blocks the calling thread until every operation added has finished.
    void waitUntilAllOperationsAreFinished();

    struct PassKey {};
    OperationQueue(PassKey, int maxConcurrentOperationCount);

private:
    struct Entry {
        std::shared_ptr<Operation> operation;
        std::uint64_t order;
        std::uint64_t token;
    };
    void startWhatFits();
    void operationFinished(const Operation* operation);

    mutable std::mutex mutex_;
    std::condition_variable allDone_;
    std::vector<Entry> waiting_;
    std::vector<Entry> running_;
    std::uint64_t nextOrder_ = 0;
    int maxConcurrent_;
};

} // namespace plat
