#include "platform/runtime/Random.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

namespace plat {
namespace {

class SystemRandomNumberGenerator final : public RandomNumberGenerator {
public:
    std::uint64_t next() override {
        std::uint64_t word = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(&word);
        std::size_t filled = 0;
        while (filled < sizeof word) {
            const ssize_t got = getrandom(bytes + filled, sizeof word - filled, 0);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                fatalError(std::string("the system random generator failed: ") +
                           std::strerror(errno));
            }
            filled += static_cast<std::size_t>(got);
        }
        return word;
    }
};

SystemRandomNumberGenerator systemGenerator;
thread_local RandomNumberGenerator* currentGenerator = nullptr;

} // namespace

RandomNumberGenerator& systemRandom() {
    return currentGenerator ? *currentGenerator : systemGenerator;
}

ScopedRandomOverride::ScopedRandomOverride(RandomNumberGenerator& generator)
    : previous_(currentGenerator) {
    currentGenerator = &generator;
}

ScopedRandomOverride::~ScopedRandomOverride() { currentGenerator = previous_; }

std::uint64_t SeededRandomNumberGenerator::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace plat
