/*
 * Moves a duck's actions from waiting to running to finished as its age grows, and packs the
 * result for the GPU. Actions change the placement in poscroal; writeInstanceVaryable later turns
 * that into the matrix and alpha of the record. The start test relies on waitingActions being
 * sorted, so additions should go through the insert methods, which sort again.
 */
#include "saver/savers/duck/DuckInstance.hpp"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace floxwyn {

DuckInstance::DuckInstance(std::int16_t emojiNumber, std::int64_t startFrameNumber,
                           std::optional<std::int64_t> durationInFrames)
    : startFrameNumber(startFrameNumber)
    , durationInFrames(durationInFrames) {
    varyables.emojiNumber = emojiNumber;
    varyables.alpha = 0;
}

std::string DuckInstance::description() const {
    return "DuckInstance(startFrame:" + std::to_string(startFrameNumber) + ",duration:" +
           (durationInFrames ? std::to_string(*durationInFrames) : std::string("nil")) +
           ", poscroal.xy:" + plat::describe(poscroal.position.x) + "," +
           plat::describe(poscroal.position.y) + ")";
}

void DuckInstance::sortWaiting() {
    // Stability matters: actions with equal ranges start in the order they were inserted, so when
    // two set the same property the later one wins.
    std::stable_sort(
        waitingActions.begin(), waitingActions.end(),
        [](const DuckActionRef& a, const DuckActionRef& b) { return actionOrderLess(*a, *b); });
}

void DuckInstance::insertWatingAction(DuckActionRef action) {
    waitingActions.push_back(std::move(action));
    sortWaiting();
}

void DuckInstance::insertWatingActions(std::initializer_list<DuckActionRef> actions) {
    waitingActions.insert(waitingActions.end(), actions.begin(), actions.end());
    sortWaiting();
}

void DuckInstance::insertWatingActions(const std::vector<DuckActionRef>& actions) {
    waitingActions.insert(waitingActions.end(), actions.begin(), actions.end());
    sortWaiting();
}

bool DuckInstance::animateDuckModel(std::int64_t frameNumber) {
    const std::int64_t age = plat::checkedSubtract(frameNumber, startFrameNumber);
    // Checked before any action runs: a duck started at frame 100 with a duration of 10 acts at
    // ages 0 to 9 and is removed at frame 110.
    if (durationInFrames && age == *durationInFrames)
        return true;

    // Running actions come before the waiting ones, so an action started below is not run twice at
    // its first age.
    if (!runningActions.empty()) {
        bool anyFinished = false;
        for (const auto& action : runningActions) {
            if (action->range.upper < age)
                anyFinished = true;
            else
                action->doAction(*this, age);
        }
        // Erasing waits until the loop is over because it would invalidate the iteration. An
        // action with upper bound 20 still runs at age 20 and leaves at 21.
        if (anyFinished)
            std::erase_if(runningActions,
                          [age](const DuckActionRef& action) { return action->range.upper < age; });
    }

    // The list is sorted: the scanned prefix holds the actions started now and those whose start
    // has passed (never started); both leave the list.
    std::size_t scanned = 0;
    // At age 5, with starts 3, 5, 5 and 8, the first is dropped, the next two start, and the scan
    // ends at 8 with scanned at 3.
    for (const auto& action : waitingActions) {
        if (action->range.lower > age)
            break;
        ++scanned;
        if (action->range.lower < age)
            continue;
        // Returns at once, so actions sorted after the stop do not start. The waiting list is left
        // as it is, since the caller discards the duck.
        if (dynamic_cast<const DuckAction_Stop*>(action.get()) != nullptr)
            return true;
        runningActions.push_back(action);
        action->doAction(*this, age);
    }
    if (scanned > 0)
        waitingActions.erase(waitingActions.begin(),
                             waitingActions.begin() + static_cast<std::ptrdiff_t>(scanned));
    return false;
}

// Alpha and the matrix are refreshed from poscroal here, so values set directly in varyables for
// them are overwritten; emojiNumber is kept.
void DuckInstance::writeInstanceVaryable(DuuseInstanceVaryables* into, float z) {
    poscroal.position.z = z;
    varyables.localWorldMatrix = poscroal.calculateEmojiMatrix(z);
    varyables.alpha = poscroal.alpha;
    std::memcpy(static_cast<void*>(into), &varyables, sizeof(DuuseInstanceVaryables));
}

} // namespace floxwyn
