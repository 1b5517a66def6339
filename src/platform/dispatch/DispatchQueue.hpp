#pragma once
// Dispatch queues: the main queue (its blocks run on the main run loop, in order), the global
// concurrent queues by quality of service, and labelled serial or concurrent queues. All but the
// main queue run on one shared thread pool.
//
// - A serial queue runs one block at a time, in submission order.
// - A concurrent queue starts blocks in submission order and runs them side by side; a barrier
//   block waits until the blocks submitted before it have finished and runs alone, and the
//   blocks after it wait for it. On the global queues a barrier is an ordinary block.
// - sync runs the block on the calling thread when the queue's turn comes (the main queue's on
//   the main thread), returns its value and rethrows its exception. A sync that could never
//   start (the main queue from the main thread, a serial queue from its own block, a barrier
//   from inside the queue) stops the program instead of hanging.
// - An exception escaping an asynchronous block stops the program.
// - asyncAfter counts on the current clock; the main queue's delayed blocks are run-loop timers,
//   so they follow a virtual clock exactly as the loop runs.
// - A queue lives as long as someone holds it or it has work; an idle queue can be destroyed.

#include "platform/dispatch/DispatchBlock.hpp"
#include "platform/dispatch/DispatchTime.hpp"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace plat {

class DispatchGroup;
class DispatchWorkItem;

enum class QualityOfService {
    background,
    utility,
    default_,
    userInitiated,
    userInteractive,
    unspecified
};

class DispatchQueue final : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Attributes { serial, concurrent };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global(QualityOfService qos = QualityOfService::default_);
    static std::shared_ptr<DispatchQueue> make(std::string label,
                                               QualityOfService qos = QualityOfService::unspecified,
                                               Attributes attributes = Attributes::serial);

    // The label of the queue whose block the calling thread runs; none outside queues.
    static std::optional<std::string> currentQueueLabel();

    // Runs work(i) once for every i in 0 ..< iterations, side by side on up to
    // concurrentPerformWidth() threads (the calling thread and pool threads), and returns when
    // all have finished. The order in which iterations start is rising, their ends are not
    // ordered. An exception escaping work stops the program.
    static void concurrentPerform(std::size_t iterations,
                                  const std::function<void(std::size_t)>& work);
    // One worker per CPU the calling thread may run on (its affinity, as taskset sets it)
    // unless set; 0 restores that. The setting is process-wide.
    static std::size_t concurrentPerformWidth();
    static void setConcurrentPerformWidth(std::size_t width);

    const std::string& label() const { return label_; }
    QualityOfService qos() const { return qos_; }
    bool isConcurrent() const { return kind_ != Kind::serial && kind_ != Kind::main; }

    void async(DispatchBlock block);
    void asyncBarrier(DispatchBlock block);
    void async(const std::shared_ptr<DispatchGroup>& group, DispatchBlock block);
    void async(const std::shared_ptr<DispatchWorkItem>& item);

    void asyncAfter(DispatchTime deadline, DispatchBlock block);
    void asyncAfter(double seconds, DispatchBlock block);
    void asyncAfter(DispatchTime deadline, const std::shared_ptr<DispatchWorkItem>& item);

    template <class F>
    std::invoke_result_t<F&> sync(F&& block) {
        return syncWith(false, block);
    }
    template <class F>
    std::invoke_result_t<F&> syncBarrier(F&& block) {
        return syncWith(true, block);
    }

    enum class Kind { main, global, serial, concurrent };
    struct PassKey {};
    DispatchQueue(PassKey, std::string label, QualityOfService qos, Kind kind);
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    struct Waiter;
    struct Item {
        DispatchBlock block;
        bool barrier = false;
        std::shared_ptr<Waiter> waiter; // set for sync items
    };

    template <class F>
    std::invoke_result_t<F&> syncWith(bool barrier, F& block) {
        using R = std::invoke_result_t<F&>;
        std::exception_ptr failure;
        auto guarded = [&](auto&& body) {
            return [&, body] {
                try {
                    body();
                } catch (...) {
                    failure = std::current_exception();
                }
            };
        };
        if constexpr (std::is_void_v<R>) {
            runSync(guarded([&] { std::invoke(block); }), barrier);
            if (failure)
                std::rethrow_exception(failure);
        } else if constexpr (std::is_reference_v<R>) {
            std::remove_reference_t<R>* result = nullptr;
            runSync(guarded([&] { result = &std::invoke(block); }), barrier);
            if (failure)
                std::rethrow_exception(failure);
            return static_cast<R>(*result);
        } else {
            std::optional<R> result;
            runSync(guarded([&] { result.emplace(std::invoke(block)); }), barrier);
            if (failure)
                std::rethrow_exception(failure);
            return std::move(*result);
        }
    }

    void runSync(const std::function<void()>& block, bool barrier);
    void submit(Item item);
    void startReadyItems(std::unique_lock<std::mutex>& lock);
    void finished(bool barrier);

    const std::string label_;
    const QualityOfService qos_;
    const Kind kind_;

    std::mutex mutex_;
    std::deque<Item> pending_;
    std::size_t running_ = 0;
    bool barrierRunning_ = false;
};

} // namespace plat
