#pragma once
// A step number on a track of several laps: the lap (from 0), the step within the lap and the
// fraction of the lap and of the race covered. The derived fields are computed when the step
// is set; setting the track alone leaves them until the step is set again. A track of 0 steps
// per lap, or one whose steps times laps overflows, stops the program when a position is
// computed on it.
//
// Stored form: an object with "i", "stride", "percentage", "lap", "percentage_race" and "def"
// (an object with "strides_per_lap" and "laps"); all keys are required and read as stored.

#include "platform/runtime/Coding.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tz {

class RacetrackPosition {
public:
    struct RaceDefinition {
        // The largest Int divided by 10,000.
        static constexpr std::int64_t maxLaps = 922337203685477;

        std::int64_t strides_per_lap = 0;
        std::int64_t laps = 0;

        void encode(plat::Encoder& encoder) const;
        static RaceDefinition decode(plat::Decoder& decoder);

        friend bool operator==(const RaceDefinition&, const RaceDefinition&) = default;
    };

    RacetrackPosition(std::int64_t i, const RaceDefinition& def);
    RacetrackPosition(std::int64_t i, std::int64_t strides_per_lap, std::int64_t laps);

    std::int64_t i() const { return i_; }
    // Recomputes the derived fields.
    void setI(std::int64_t i);
    std::int64_t stride() const { return stride_; }
    float percentage() const { return percentage_; }
    std::int64_t lap() const { return lap_; }
    float percentage_race() const { return percentage_race_; }
    const RaceDefinition& def() const { return def_; }
    // Keeps the derived fields as they are.
    void setDef(const RaceDefinition& def) { def_ = def; }

    bool isLapStart() const { return stride_ == 0; }
    // "RacetrackPosition(45/20*3)".
    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static RacetrackPosition decode(plat::Decoder& decoder);

    friend bool operator==(const RacetrackPosition&, const RacetrackPosition&) = default;

private:
    RacetrackPosition() = default;
    void recompute();

    std::int64_t i_ = 0;
    std::int64_t stride_ = 0;
    float percentage_ = 0;
    std::int64_t lap_ = 0;
    float percentage_race_ = 0;
    RaceDefinition def_;
};

} // namespace tz

template <>
struct std::hash<tz::RacetrackPosition::RaceDefinition> {
    std::size_t operator()(const tz::RacetrackPosition::RaceDefinition& def) const noexcept;
};

template <>
struct std::hash<tz::RacetrackPosition> {
    std::size_t operator()(const tz::RacetrackPosition& position) const noexcept;
};
