#pragma once
// Random words and bytes straight from the operating system's random device.
//
// Copies of a DevRandom share one open descriptor, closed when the last copy goes away. A
// read fills the whole buffer (short reads continue, interrupted reads are retried); a device
// that cannot be opened or read stops the program, as there is no sensible way on.

#include "platform/runtime/Random.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tz {

// A random-number generator that can also fill byte buffers.
class RandomGenerator : public plat::RandomNumberGenerator {
public:
    virtual void randomizeBuffer(std::span<std::uint8_t> buffer) = 0;

    // Overwrites every byte of a plain value (integers, floating-point numbers, records of them).
    template <class T>
    requires std::is_trivially_copyable_v<T>
    void randomizeValue(T& value) {
        randomizeBuffer(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&value), sizeof(T)));
    }
};

class DevRandom final : public RandomGenerator {
public:
    class FileDescriptor final {
    public:
        explicit FileDescriptor(int value)
            : value(value) {}
        ~FileDescriptor();
        FileDescriptor(const FileDescriptor&) = delete;
        FileDescriptor& operator=(const FileDescriptor&) = delete;

        const int value;
    };

    // Opens "/dev/urandom" read-only.
    DevRandom();

    void randomizeBuffer(std::span<std::uint8_t> buffer) override;
    // Eight bytes in the machine's (little-endian) order.
    std::uint64_t next() override;

    std::shared_ptr<FileDescriptor> fd;
};

} // namespace tz
