/*
 * Runs operations that announce their state changes, and queues that start them on the global
 * dispatch queue as slots come free. A queue observes each operation it holds; when isFinished is
 * announced it drops the operation and starts whatever now fits. Operation and queue each guard
 * their own lists with their own mutex, and observers, completion blocks and start() are called
 * with those mutexes released, so they can call back in.
 */
#include "platform/foundation/Operation.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"

#include <algorithm>

namespace plat {

void Operation::start() {
    // A cancelled operation skips main() but still announces isFinished; without that its queue
    // would never free the slot.
    if (isCancelled()) {
        willChangeValueForKey("isFinished");
        finished_.store(true);
        didChangeValueForKey("isFinished");
        return;
    }
    willChangeValueForKey("isExecuting");
    executing_.store(true);
    didChangeValueForKey("isExecuting");
    main();
    willChangeValueForKey("isFinished");
    willChangeValueForKey("isExecuting");
    // Both flags change between the will and did announcements, so an observer told of either
    // change already sees the operation as finished and no longer executing.
    executing_.store(false);
    finished_.store(true);
    didChangeValueForKey("isExecuting");
    didChangeValueForKey("isFinished");
}

// Only raises the flag and announces it. A waiting operation stays in its queue until its turn,
// when start() finishes it without main(); a main() already running is not interrupted.
void Operation::cancel() {
    if (cancelled_.load())
        return;
    willChangeValueForKey("isCancelled");
    cancelled_.store(true);
    didChangeValueForKey("isCancelled");
}

// Returns a copy, so the caller can run the block without holding the lock.
std::function<void()> Operation::completionBlock() const {
    std::lock_guard lock(mutex_);
    return completionBlock_;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

std::uint64_t Operation::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    const std::uint64_t token = nextToken_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void Operation::removeObserver(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const auto& entry) { return entry.first == token; });
}

void Operation::willChangeValueForKey(std::string_view key) {
    announce(key, true);
}

void Operation::didChangeValueForKey(std::string_view key) {
    // The completion block may drop the last outside reference, and announce() still needs the
    // object afterwards. For an operation not owned by a shared_ptr this is simply null.
    const auto keepAlive = weak_from_this().lock();
    // The exchange lets the block run once, however often isFinished is announced. It runs before
    // the observers are told, so a queue still counts the operation until its block has returned.
    if (key == "isFinished" && isFinished() && !completionRan_.exchange(true)) {
        if (const auto block = completionBlock())
            block();
    }
    announce(key, false);
}

void Operation::announce(std::string_view key, bool prior) {
    // An observer may drop the last other reference (a queue letting go of a finished operation).
    const auto keepAlive = weak_from_this().lock();
    // Calling from a copy lets observers add or remove observers without deadlock. One removed
    // meanwhile can still be called from this copy.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : observers_)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        observer(*this, key, prior);
}

// The queue must be owned by a shared_ptr, because addOperation() calls shared_from_this().
std::shared_ptr<OperationQueue> OperationQueue::make(int maxConcurrentOperationCount) {
    return std::make_shared<OperationQueue>(PassKey{}, maxConcurrentOperationCount);
}

OperationQueue::OperationQueue(PassKey, int maxConcurrentOperationCount)
    : maxConcurrent_(maxConcurrentOperationCount) {}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    precondition(operation != nullptr, "OperationQueue.addOperation: no operation");
    precondition(!operation->isExecuting() && !operation->isFinished(),
                 "OperationQueue.addOperation: the operation has already run");
    // The queue owns the operation and the operation owns this observer, so a strong reference
    // would form a cycle. If the queue is gone when the operation finishes, the announcement is
    // ignored.
    std::weak_ptr<OperationQueue> weakSelf = shared_from_this();
    {
        std::lock_guard lock(mutex_);
        auto holds = [&](const Entry& e) { return e.operation == operation; };
        precondition(std::none_of(waiting_.begin(), waiting_.end(), holds) &&
                         std::none_of(running_.begin(), running_.end(), holds),
                     "OperationQueue.addOperation: the operation is already in the queue");
        // Observing and queuing happen under one lock: if the operation finishes on another thread
        // in between, operationFinished() waits for the lock and then finds the entry.
        const std::uint64_t token =
            operation->addObserver([weakSelf](Operation& op, std::string_view key, bool prior) {
                if (prior || key != "isFinished" || !op.isFinished())
                    return;
                if (const auto self = weakSelf.lock())
                    self->operationFinished(&op);
            });
        waiting_.push_back(Entry{operation, nextOrder_++, token});
    }
    startWhatFits();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(mutex_);
    return maxConcurrent_;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(mutex_);
        maxConcurrent_ = count;
    }
    startWhatFits();
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size() + running_.size();
}

// Waiting operations count as well as running ones, so with a limit of 0 this blocks until the
// limit is raised. An operation that calls it from main() on its own queue waits for itself.
void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [&] { return waiting_.empty() && running_.empty(); });
}

// Moving an entry to running_ under the lock claims its slot before the operation really starts,
// so concurrent calls cannot exceed the limit. A negative limit means no limit; with a limit of 3
// and one running, at most two more are moved.
void OperationQueue::startWhatFits() {
    std::vector<std::shared_ptr<Operation>> starting;
    {
        std::lock_guard lock(mutex_);
        while (!waiting_.empty() &&
               (maxConcurrent_ < 0 || running_.size() < static_cast<std::size_t>(maxConcurrent_))) {
            // The comparison puts higher priority first and earlier insertion first among equals,
            // so the minimum is the next to run: priorities 0, 4, 4 with orders 1, 2, 3 pick order
            // 2.
            const auto next = std::min_element(
                waiting_.begin(), waiting_.end(), [](const Entry& a, const Entry& b) {
                    const int pa = static_cast<int>(a.operation->queuePriority());
                    const int pb = static_cast<int>(b.operation->queuePriority());
                    return pa != pb ? pa > pb : a.order < b.order;
                });
            running_.push_back(*next);
            starting.push_back(next->operation);
            waiting_.erase(next);
        }
    }
    // Started only after the lock is released; the captured pointer keeps the operation alive
    // until start() returns.
    for (auto& operation : starting)
        DispatchQueue::global()->async([operation] { operation->start(); });
}

void OperationQueue::operationFinished(const Operation* operation) {
    std::shared_ptr<Operation> done; // released outside the lock
    {
        std::lock_guard lock(mutex_);
        // Searches waiting_ too, because an operation can be started by someone other than this
        // queue and finish before its turn.
        for (auto* list : {&running_, &waiting_}) {
            const auto found = std::find_if(list->begin(), list->end(), [&](const Entry& e) {
                return e.operation.get() == operation;
            });
            if (found != list->end()) {
                done = found->operation;
                list->erase(found);
                break;
            }
        }
        if (waiting_.empty() && running_.empty())
            allDone_.notify_all();
    }
    // The freed slot may admit a waiting operation; this call keeps the queue moving.
    startWhatFits();
}

} // namespace plat
