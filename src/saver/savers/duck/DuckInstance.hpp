#pragma once
// One duck: an emoji drawn as a textured square, with its placement and the actions that change
// it frame by frame. Ages count frames from startFrameNumber.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saver/savers/duck/DuckAction.hpp"
#include "saver/savers/duck/DuckPoscroal.hpp"

namespace floxwyn {

class DuckInstance {
public:
    // Identity matrix, alpha 0, rendering on, no actions; the creator then sets the placement.
    DuckInstance(std::int16_t emojiNumber, std::int64_t startFrameNumber,
                 std::optional<std::int64_t> durationInFrames);
    virtual ~DuckInstance() = default;
    DuckInstance(const DuckInstance&) = delete;
    DuckInstance& operator=(const DuckInstance&) = delete;

    const std::int64_t startFrameNumber;
    // Removed at this age; absent: until a stop action or forever.
    const std::optional<std::int64_t> durationInFrames;

    // The record last written for the GPU.
    DuuseInstanceVaryables varyables;
    bool isRendering = true;
    DuckPoscroal poscroal;
    // Not yet started, sorted by range.
    std::vector<DuckActionRef> waitingActions;
    // Started and not yet finished, in start order.
    std::vector<DuckActionRef> runningActions;

    // "DuckInstance(startFrame:<n>,duration:<d or nil>, poscroal.xy:<x>,<y>)".
    virtual std::string description() const;

    virtual void insertWatingAction(DuckActionRef action);
    virtual void insertWatingActions(std::initializer_list<DuckActionRef> actions);
    virtual void insertWatingActions(const std::vector<DuckActionRef>& actions);

    // One frame of the duck; true when it is to be removed now.
    virtual bool animateDuckModel(std::int64_t frameNumber);
    // Sets the depth, builds the matrix and copies the record into the buffer.
    virtual void writeInstanceVaryable(DuuseInstanceVaryables* into, float z);

private:
    void sortWaiting();
};

using DuckInstanceRef = std::shared_ptr<DuckInstance>;

} // namespace floxwyn
