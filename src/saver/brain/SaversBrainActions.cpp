// The brain's side of what changes while the saver runs: the rotation timer, re-installation
// of every view's canvas, and the key actions.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSSound.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/host/SaverWrapperView.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    return saversBrainLogger();
}

// The text goes only into log lines. The return after the switch covers a value that matches no
// enumerator.
std::string modeName(SaverSettings::MultipleDisplayMode mode) {
    switch (mode) {
    case SaverSettings::MultipleDisplayMode::onlyMain:
        return "onlyMain";
    case SaverSettings::MultipleDisplayMode::allMonitorsSame:
        return "allMonitorsSame";
    case SaverSettings::MultipleDisplayMode::allMonitorsDifferent:
        return "allMonitorsDifferent";
    }
    return "onlyMain";
}

// Skips views that have no canvas yet as well as previews, and keeps the registration order of
// liveViews(), so front() is the canvas of the earliest registered display that has one. The
// returned references keep the canvases alive while a caller works through them.
std::vector<CanvasViewRef> nonPreviewCanvases(SaversBrain& brain) {
    std::vector<CanvasViewRef> canvases;
    for (const auto& view : brain.liveViews())
        if (const auto& canvas = view->canvasView();
            canvas && canvas->canvasViewType != CanvasViewType::screenSaverPreview)
            canvases.push_back(canvas);
    return canvases;
}

// Writes the data to a new file in the folder, named with the date and time, never replacing a
// file that is there: a numeric suffix makes the name new. The folder is made when missing (a
// new account has none), private to the user. The path, or the error's text.
std::pair<std::optional<std::string>, std::string> writeScreenshot(const std::string& folder,
                                                                   const plat::Data& data) {
    try {
        plat::FileManager::defaultManager()->createDirectory(folder, true, 0700);
    } catch (const plat::FileError& error) {
        return {std::nullopt, folder + ": " + error.what()};
    }
    const std::string stem =
        folder + "/FloxwynScreenshot-" + tz::qYyyyMmDdHhMmSs(plat::Date::now());
    // The first attempt has no suffix, the second ends in "-2" and the last in "-999". Two
    // screenshots within the same second therefore get the plain name and the "-2" name.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string path =
            stem + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".png";
        // O_EXCL makes the existence test and the creation one step, so a file that appears in
        // between is never overwritten. Only EEXIST leads to the next name; any other error would
        // most likely repeat and ends the search.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {std::nullopt, path + ": " + std::strerror(errno)};
        }
        const auto& bytes = data.bytes();
        std::size_t written = 0;
        // write() may accept only part of the bytes, so the loop continues from the count written
        // so far. An interruption by a signal (EINTR) is simply retried.
        while (written < bytes.size()) {
            const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // The error text is taken before close() and unlink(), because both can change
                // errno. Removing the file leaves no truncated image behind.
                const std::string error = path + ": " + std::strerror(errno);
                ::close(fd);
                ::unlink(path.c_str());
                return {std::nullopt, error};
            }
            written += static_cast<std::size_t>(n);
        }
        // A delayed write error can surface only at close(), so the file counts as saved only
        // after close() succeeds.
        if (::close(fd) != 0) {
            const std::string error = path + ": " + std::strerror(errno);
            ::unlink(path.c_str());
            return {std::nullopt, error};
        }
        return {path, {}};
    }
    return {std::nullopt, stem + ": no free file name"};
}

} // namespace

// Drops the old timer before anything else, so at most one is pending and every early return below
// leaves rotation off. That is how switching from "Random" to a fixed saver ends the rotation.
// Each call starts the waiting time anew.
void SaversBrain::ensureChangeEffectTimer() {
    if (_changeEffectTimer) {
        _changeEffectTimer->invalidate();
        _changeEffectTimer.reset();
    }
    const auto interval = saverSettings->effectChangeInterval;
    if (saverSettings->repertoryCode != "Random" || !interval || *interval <= 0)
        return;
    if (*interval / 60 == 0) {
        // Less than a second (a hand-edited value) would re-install every canvas without pause.
        log().error("Change interval of %ld ticks is below one second: no rotation",
                    static_cast<long>(*interval));
        return;
    }
    // Sixty ticks make one second, and the integer division drops the rest: 150 ticks give 2
    // seconds, 59 give 0 and were turned away above.
    const double seconds = static_cast<double>(*interval / 60);
    _changeEffectTimer =
        plat::Timer::scheduledTimer(seconds, false, [brain = shared_from_this()](plat::Timer&) {
            // The timer fires once and is set again here, after the new canvases are installed, so
            // a changed interval is read afresh for each round.
            brain->publishAllNewCanvasViews();
            brain->ensureChangeEffectTimer();
        });
}

void SaversBrain::invalidateChangeEffectTimer() {
    log().info("timerREMOVE");
    if (_changeEffectTimer)
        _changeEffectTimer->invalidate();
    _changeEffectTimer.reset();
}

// Picks a code for every live view and has the view set up its next canvas. It doesn't touch the
// rotation timer; callers that want a full interval after the change call
// ensureChangeEffectTimer() afterwards.
void SaversBrain::publishAllNewCanvasViews() {
    const auto mode = saverSettings->multipleDisplayMode;
    log().info("publishAllNewCanvasViews: %s", modeName(mode));
    const auto candidates = randomCandidates();
    log().info("Would choose random from: %s", loggableValue(tz::joinedC(candidates)));
    const bool random = saverSettings->repertoryCode == "Random";
    // Each call draws independently, so with "Random" and allMonitorsDifferent two displays can
    // get the same code. For allMonitorsSame it is called once, before the loop.
    const auto draw = [&] { return drawRandomCode(candidates); };
    std::string shared;
    if (mode == SaverSettings::MultipleDisplayMode::allMonitorsSame) {
        shared = random ? draw() : saverSettings->repertoryCode;
        // A display that joins later shows the same saver.
        _initialRepertoryCode_for_allMonitorsSame = shared;
    }
    // Displays are counted among the views that are not previews; a preview counts as the
    // first display of its own (see displayIndexOf).
    std::size_t display = 0;
    // Example for onlyMain with the live views preview, A, B: the preview gets i = 0 without
    // advancing the counter, A gets 0 and B gets 1. The preview and A show the saver, B shows
    // "Blank".
    for (const auto& view : liveViews()) {
        const bool preview = view->isPreview();
        const std::size_t i = preview ? 0 : display++;
        std::string code;
        if (mode == SaverSettings::MultipleDisplayMode::onlyMain && i > 0)
            code = "Blank";
        else if (mode == SaverSettings::MultipleDisplayMode::allMonitorsSame)
            code = shared;
        else if (random)
            code = draw();
        else
            code = saverSettings->repertoryCode;
        const std::string quoted = "\"" + loggableValue(code) + "\"";
        if (preview)
            log().info("preview gets: %s", quoted);
        else
            log().info("display %ld gets: %s", static_cast<long>(i), quoted);
        // A view that is not in a window yet has no scale to ask for, so 2.0 is assumed.
        const auto window = view->window();
        view->semaphored_setupNextCanvasView(window ? window->backingScaleFactor() : 2.0, code);
    }
}

// A call without a notification is only logged. Canvases are replaced before the timer is set, so
// the next rotation comes a full interval after them.
void SaversBrain::settingssDidChange(const plat::Notification* notification) {
    log().info("settingsDidChange");
    if (!notification)
        return;
    if (!plat::isMainThread())
        plat::fatalError("The settings changed off the main thread");
    publishAllNewCanvasViews();
    ensureChangeEffectTimer();
}

// Stores the code that follows the current one instead of publishing canvases itself; the
// replacement relies on the settings change that setAndNotify() announces. The list wraps: with
// codes A, B, C and C stored, position is 2 and (2 + 1) % 3 gives A. A list of one code yields
// that code again.
void SaversBrain::advanceAllToNextEffectKeyAction() {
    log().info("pauseAll");
    invalidateChangeEffectTimer();
    const auto codes = repertory->codes_forAdvancingAndDefaultRandomAll();
    if (codes.empty()) {
        // Nothing would install new canvases: paused ones would stay paused for good.
        log().info("No saver to advance to");
        return;
    }
    for (const auto& canvas : nonPreviewCanvases(*this))
        canvas->pauseMe();
    std::size_t position = 0;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == saverSettings->repertoryCode) {
            position = i;
            break;
        }
    // With "Random" the position counts as 0, so the second code is chosen.
    saverSettings->setAndNotify(codes[(position + 1) % codes.size()]);
}

// Captures only the first display's canvas. A beep marks each failure handled here, the "Glass"
// sound a saved file. A canvas that never calls the completion, such as the blank one, produces
// neither.
void SaversBrain::screenshotAction() {
    const auto canvases = nonPreviewCanvases(*this);
    if (canvases.empty()) {
        plat::NSBeep();
        return;
    }
    const auto canvas = canvases.front();
    // The completion holds its own reference to the canvas, since the view may have moved on to
    // another canvas by the time the image arrives.
    canvas->cv_cgImageForScreenshot([canvas](plat::CGImageRef image) {
        if (!image) {
            log().error("Screenshots of this content not supported: %@", canvas->description());
            plat::NSBeep();
            return;
        }
        const auto data = tz::tzPngImageData(image);
        if (!data) {
            log().error("Error creating png data for screenshot!");
            plat::NSBeep();
            return;
        }
        const auto folder =
            tz::Pascription(tz::Pascription::Base::Kind::desktop).vendUrl(false).path();
        const auto [path, error] = writeScreenshot(folder, *data);
        if (!path) {
            log().error("Error writing screenshot %s", error);
            plat::NSBeep();
            return;
        }
        log().notice("Screenshot saved to %s", *path);
        if (auto sound = plat::NSSound::named("Glass"))
            sound->play();
    });
}

// The semaphore starts at 1 and works as a gate: the first press takes it, and further presses
// return at once until it is signalled 0.1 seconds after the work below. Holding the key down
// therefore doesn't rebuild the canvases on each repeat.
void SaversBrain::resetKeyAction() {
    if (!_fl_semaphore_resetKeyPress.tryWait()) {
        log().info("R key in progress");
        return;
    }
    publishAllNewCanvasViews();
    ensureChangeEffectTimer();
    plat::DispatchQueue::main()->asyncAfter(
        0.1, [brain = shared_from_this()] { brain->_fl_semaphore_resetKeyPress.signal(); });
}

// The first canvas decides for all of them, so displays in mixed states end up in the same one.
void SaversBrain::toggleRunningPKey() {
    const auto canvases = nonPreviewCanvases(*this);
    if (canvases.empty())
        return;
    const bool running = canvases.front()->isRunning();
    log().info("toggleRunningPKey() %{bool}d", running);
    if (running) {
        invalidateChangeEffectTimer();
        for (const auto& canvas : canvases)
            canvas->pauseMe();
    } else {
        // The time left before the pause isn't kept: rotation resumes with a full interval, and
        // only if the settings call for it.
        ensureChangeEffectTimer();
        for (const auto& canvas : canvases)
            canvas->unpauseMe();
    }
}

} // namespace floxwyn
