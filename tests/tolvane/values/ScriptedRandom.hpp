#pragma once
// A generator that plays back fixed words, to check a draw's algorithm word by word, and
// counts how many it handed out.

#include "platform/runtime/Random.hpp"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tztest {

class ScriptedRandom final : public plat::RandomNumberGenerator {
public:
    explicit ScriptedRandom(std::vector<std::uint64_t> words = {})
        : words_(std::move(words)) {}
    std::uint64_t next() override {
        if (position_ >= words_.size())
            throw std::out_of_range("scripted words used up");
        return words_[position_++];
    }
    std::size_t used() const { return position_; }

private:
    std::vector<std::uint64_t> words_;
    std::size_t position_ = 0;
};

inline constexpr std::uint64_t bit17 = std::uint64_t(1) << 17;

} // namespace tztest
