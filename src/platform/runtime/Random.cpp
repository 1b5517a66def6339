/*
 * Hands out 64-bit words from the kernel's generator and lets a thread put another generator in
 * its place. Without an override every thread uses one shared object, which keeps its words in the
 * calling thread's pool, so draws take no lock. The seeded generator uses neither the pool nor the
 * kernel.
 */
#include "platform/runtime/Random.hpp"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace plat {
namespace {

// getrandom costs a system call; words are fetched 512 at a time into a pool of the calling
// thread, each word cleared once handed out. A forked child refills before its first draw, so
// that it never repeats its parent's words.
std::atomic<std::uint64_t> forkGeneration{0};

void fill(unsigned char* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // One call may deliver fewer bytes than asked, so the loop continues behind those already
        // written.
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fatalError(std::string("the system random generator failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
}

struct WordPool {
    static constexpr std::size_t size = 512;
    std::array<std::uint64_t, size> words{};
    // Starting at the end marks the pool as empty, so a thread's first draw fills it.
    std::size_t next = size;
    std::uint64_t generation = 0;
};

thread_local WordPool pool;

class SystemRandomNumberGenerator final : public RandomNumberGenerator {
public:
    SystemRandomNumberGenerator() {
        pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); });
    }
    std::uint64_t next() override {
        // Relaxed order is enough: the fork handler runs in the child on this same thread, before
        // fork returns.
        const std::uint64_t generation = forkGeneration.load(std::memory_order_relaxed);
        if (pool.next == WordPool::size || pool.generation != generation) {
            fill(reinterpret_cast<unsigned char*>(pool.words.data()), sizeof pool.words);
            pool.next = 0;
            pool.generation = generation;
        }
        const std::uint64_t word = pool.words[pool.next];
        pool.words[pool.next++] = 0;
        return word;
    }
};

SystemRandomNumberGenerator systemGenerator;
thread_local RandomNumberGenerator* currentGenerator = nullptr;

} // namespace

RandomNumberGenerator& systemRandom() {
    return currentGenerator ? *currentGenerator : systemGenerator;
}

// The generator is borrowed and must outlive the override. Nested overrides must end in reverse
// order, since each restores the pointer it found.
ScopedRandomOverride::ScopedRandomOverride(RandomNumberGenerator& generator)
    : previous_(currentGenerator) {
    currentGenerator = &generator;
}

ScopedRandomOverride::~ScopedRandomOverride() {
    currentGenerator = previous_;
}

std::uint64_t SeededRandomNumberGenerator::next() {
    // The state moves before it is mixed, so a seed of 0 works too; the sum wraps modulo 2^64.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace plat
