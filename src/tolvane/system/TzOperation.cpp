/*
 * Takes an operation from start to a single finish and announces its state changes to observers.
 * start moves a TzOperation to executing and calls execute, whose work must end in finish; finish
 * gathers the errors, runs the callbacks and only then makes the state finished. The state and the
 * once-only flag are atomics, while mutex_ guards the error list and the callback and is not held
 * while callbacks or observers run. TzAsynchronousBlockOperation keeps flags of its own instead.
 * The functions at the end build operations and put them on a queue.
 */
#include "tolvane/system/TzOperation.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/Error.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchTime.hpp"

#include <cmath>
#include <cstdint>
#include <thread>
#include <typeinfo>

namespace tz {

namespace {

const char* keyOf(bool executing, bool finished, bool cancelled) {
    return executing   ? "isExecuting"
           : finished  ? "isFinished"
           : cancelled ? "isCancelled"
                       : nullptr;
}

} // namespace

// Going from executing to finishing announces isExecuting and state; going on to finished
// announces isFinished and state. While the state is finishing, none of the three flags is true.
void TzOperation::changeState(State newState) {
    State old = state_.load();
    do {
        // A failed exchange reloads old, so both tests run again on the state another thread has
        // set.
        if (old == newState)
            return;
        // Finished is final.
        if (old == State::finished)
            return;
    } while (!state_.compare_exchange_weak(old, newState));
    // The flags that move with the state, announced around the "state" change (already made:
    // the exchange has to be atomic for a cancel racing a finish).
    const char* leaving =
        keyOf(old == State::executing, old == State::finished, old == State::cancelled);
    const char* entering = keyOf(newState == State::executing, newState == State::finished,
                                 newState == State::cancelled);
    if (leaving)
        willChangeValueForKey(leaving);
    if (entering)
        willChangeValueForKey(entering);
    willChangeValueForKey("state");
    didChangeValueForKey("state");
    if (entering)
        didChangeValueForKey(entering);
    if (leaving)
        didChangeValueForKey(leaving);
}

void TzOperation::start() {
    if (isCancelled()) {
        finish({});
        return;
    }
    // Set before execute, which may finish before it returns; set afterwards, executing could
    // overwrite finishing.
    changeState(State::executing);
    execute();
}

void TzOperation::cancel() {
    cancelWithError(nullptr);
}

// The error is stored before the state changes, so a finish that follows the change collects it.
// The lock ends first because observers told of the change may call methods that take the same
// non-recursive mutex.
void TzOperation::cancelWithError(std::exception_ptr error) {
    if (error) {
        std::lock_guard lock(mutex_);
        internalErrors_.push_back(std::move(error));
    }
    changeState(State::cancelled);
}

void TzOperation::execute() {
    printLine("🍰🍰🍰 " + simpleTypeName(typeid(*this)) + " must override `execute()`. 🍰🍰🍰");
    finish({});
}

void TzOperation::finished(const OperationErrors&) {}

void TzOperation::finish(const OperationErrors& errors) {
    if (hasFinishedAlready_.exchange(true))
        return;
    changeState(State::finishing);
    OperationErrors combined;
    OnFinished callback;
    {
        // Copied under the lock and used outside it, so a callback may itself call setOnFinished
        // or cancelWithError. What is added after this copy is not delivered.
        std::lock_guard lock(mutex_);
        combined = internalErrors_;
        callback = onFinished_;
    }
    combined.insert(combined.end(), errors.begin(), errors.end());
    if (callback)
        callback(*this, combined);
    finished(combined);
    // Comes last, so an observer of isFinished can rely on the callbacks having run. They must not
    // throw: the state would stay at finishing, and a second finish returns at once.
    changeState(State::finished);
}

// A null error becomes an empty list, not a list holding a null pointer, so callbacks can test for
// empty().
void TzOperation::finishWithErrorOptional(std::exception_ptr error) {
    if (error)
        finish({std::move(error)});
    else
        finish({});
}

TzOperation::OnFinished TzOperation::onFinished() const {
    std::lock_guard lock(mutex_);
    return onFinished_;
}

void TzOperation::setOnFinished(OnFinished callback) {
    std::lock_guard lock(mutex_);
    onFinished_ = std::move(callback);
}

void TzOperation::addOnFinishedBlock(OnFinished block) {
    std::lock_guard lock(mutex_);
    if (!onFinished_) {
        onFinished_ = std::move(block);
        return;
    }
    // Each call wraps the chain so far: with A set, then B and C added, the outer wrapper calls
    // the A-B wrapper before C, giving A, B, C. A later setOnFinished replaces the whole chain.
    onFinished_ = [previous = std::move(onFinished_), block = std::move(block)](
                      TzOperation& operation, const OperationErrors& errors) {
        previous(operation, errors);
        block(operation, errors);
    };
}

// Made as a shared pointer because execute calls shared_from_this, which throws on an object no
// shared_ptr owns.
std::shared_ptr<TzBlockOperation> TzBlockOperation::make(std::optional<JobCallback> block) {
    return std::make_shared<TzBlockOperation>(std::move(block));
}

std::shared_ptr<TzBlockOperation>
TzBlockOperation::makeMainQueueBlock(std::function<void()> block) {
    return make([block = std::move(block)](FinishCallback finish) {
        plat::DispatchQueue::main()->async([block, finish = std::move(finish)] {
            block();
            finish();
        });
    });
}

void TzBlockOperation::execute() {
    printLine("TZBlockOp execute " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    if (!block_) {
        finish({});
        return;
    }
    // The callback owns the operation, keeping it alive until the job lets go of it. A job that
    // drops the callback uncalled leaves the operation unfinished.
    auto self = std::static_pointer_cast<TzBlockOperation>(shared_from_this());
    (*block_)([self] { self->finish({}); });
}

std::shared_ptr<TzDelayOperation> TzDelayOperation::make(double seconds) {
    return std::make_shared<TzDelayOperation>(seconds);
}

std::shared_ptr<TzDelayOperation> TzDelayOperation::makeUntil(plat::Date date) {
    return std::make_shared<TzDelayOperation>(date);
}

void TzDelayOperation::execute() {
    // An interval starts here, not when the operation was made, while a date is fixed: one 10 s
    // ahead at creation leaves 6 s after 4 s in the queue.
    const double seconds = std::holds_alternative<double>(delay_)
                               ? std::get<double>(delay_)
                               : std::get<plat::Date>(delay_).timeIntervalSinceNow();
    // NaN fails both ordered comparisons, so it needs a test of its own.
    if (std::isnan(seconds) || seconds <= 0) {
        finish({});
        return;
    }
    // Whole nanoseconds, truncated; a wait beyond the 64-bit range is never scheduled.
    const double nanoseconds = std::trunc(seconds * 1e9);
    // 1.5 s gives 1500000000 ns and is scheduled; 1e10 s gives 1e19 ns, above 2^63, and returns
    // here without finishing.
    if (!std::isfinite(nanoseconds) || nanoseconds >= 9223372036854775808.0)
        return;
    auto self = std::static_pointer_cast<TzDelayOperation>(shared_from_this());
    plat::DispatchQueue::global()->asyncAfter(plat::DispatchTime::now() + nanoseconds / 1e9,
                                              [self] {
                                                  if (!self->isCancelled())
                                                      self->finish({});
                                              });
}

void TzDelayOperation::cancel() {
    TzOperation::cancel();
    finish({});
}

std::shared_ptr<TzAsynchronousBlockOperation>
TzAsynchronousBlockOperation::make(JobCallback mainBlock) {
    return std::make_shared<TzAsynchronousBlockOperation>(std::move(mainBlock));
}

void TzAsynchronousBlockOperation::start() {
    if (isCancelled()) {
        willChangeValueForKey("isFinished");
        finished_.store(true);
        didChangeValueForKey("isFinished");
        return;
    }
    willChangeValueForKey("isExecuting");
    executing_.store(true);
    auto self = std::static_pointer_cast<TzAsynchronousBlockOperation>(shared_from_this());
    std::thread([self] { self->tzMain(); }).detach();
    didChangeValueForKey("isExecuting");
}

void TzAsynchronousBlockOperation::tzMain() {
    auto self = std::static_pointer_cast<TzAsynchronousBlockOperation>(shared_from_this());
    mainBlock_([self] { self->tzFinishThisAsyncJob(); });
}

void TzAsynchronousBlockOperation::tzFinishThisAsyncJob() {
    if (jobFinished_.exchange(true))
        return;
    willChangeValueForKey("isFinished");
    willChangeValueForKey("isExecuting");
    // finished goes up before executing goes down, so there is no moment at which both are false.
    finished_.store(true);
    executing_.store(false);
    didChangeValueForKey("isExecuting");
    didChangeValueForKey("isFinished");
}

void addCompletionBlock(plat::Operation& operation, std::function<void()> block) {
    auto previous = operation.completionBlock();
    if (!previous) {
        operation.setCompletionBlock(std::move(block));
        return;
    }
    operation.setCompletionBlock([previous = std::move(previous), block = std::move(block)] {
        previous();
        block();
    });
}

std::shared_ptr<plat::OperationQueue> makeOperationQueue(int maxConcurrentOperationCount) {
    return plat::OperationQueue::make(maxConcurrentOperationCount);
}

std::shared_ptr<TzAsynchronousBlockOperation> addAsyncOperation(plat::OperationQueue& queue,
                                                                JobCallback job) {
    auto operation = TzAsynchronousBlockOperation::make(std::move(job));
    queue.addOperation(operation);
    return operation;
}

std::shared_ptr<TzAsynchronousBlockOperation>
tzAddOperationWithTzAsyncBlock(plat::OperationQueue& queue, JobCallback job) {
    return addAsyncOperation(queue, std::move(job));
}

std::shared_ptr<TzAsynchronousBlockOperation>
tzAddOperationWithTzAsyncBlock(plat::OperationQueue& queue, plat::Operation::QueuePriority priority,
                               JobCallback job) {
    auto operation = TzAsynchronousBlockOperation::make(std::move(job));
    // Set before the operation is added, since the queue may start it at once.
    operation->setQueuePriority(priority);
    queue.addOperation(operation);
    return operation;
}

std::shared_ptr<TzBlockOperation> tzAddBlockOperation(plat::OperationQueue& queue,
                                                      JobCallback job) {
    auto operation = TzBlockOperation::make(std::move(job));
    queue.addOperation(operation);
    return operation;
}

std::shared_ptr<TzBlockOperation>
tzAddBlockOperationWithPriority(plat::OperationQueue& queue,
                                plat::Operation::QueuePriority priority, JobCallback job) {
    auto operation = TzBlockOperation::make(std::move(job));
    operation->setQueuePriority(priority);
    queue.addOperation(operation);
    return operation;
}

// The wait begins when the queue starts the operation, which counts as executing meanwhile, so in
// a queue limited to one operation it is a pause between its neighbours.
std::shared_ptr<TzDelayOperation> tzAddDelay(plat::OperationQueue& queue, double seconds) {
    auto operation = TzDelayOperation::make(seconds);
    queue.addOperation(operation);
    return operation;
}

} // namespace tz
