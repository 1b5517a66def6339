// A principal class for the host's tests: draws a known pattern (left half red, right half
// blue) and writes every call it gets, one line each, to the file FLOXWYN_TEST_SAVER_LOG names.
// With FLOXWYN_TEST_SAVER_ABORT_AFTER=N it aborts in its N-th frame: a saver that crashes.
// With FLOXWYN_TEST_SAVER_INIT_SECONDS=S each view takes S seconds to make, after its "init"
// line: a saver slow to start, as one building its textures.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/appkit/NSEvent.hpp"
#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"

namespace {

void note(const std::string& line) {
    const char* path = std::getenv("FLOXWYN_TEST_SAVER_LOG");
    if (!path || !path[0]) {
        return;
    }
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

int nextSerial = 1;

// The frame to abort in; 0 for never.
long abortFrame() {
    static const long frame = [] {
        const char* text = std::getenv("FLOXWYN_TEST_SAVER_ABORT_AFTER");
        return text && text[0] ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return frame;
}

class FloxwynTestSaver : public plat::ScreenSaverView {
public:
    FloxwynTestSaver(const plat::CGRect& frame, bool isPreview)
        : ScreenSaverView(frame, isPreview)
        , serial_(std::to_string(nextSerial++)) {
        note("init " + serial_ + " " + std::to_string(static_cast<int>(frame.size.width)) + "x" +
             std::to_string(static_cast<int>(frame.size.height)) +
             " preview=" + (isPreview ? "1" : "0"));
        if (const char* text = std::getenv("FLOXWYN_TEST_SAVER_INIT_SECONDS"); text && text[0]) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::strtod(text, nullptr)));
        }
    }
    ~FloxwynTestSaver() override { note("destroy " + serial_); }

    void startAnimation() override {
        note("start " + serial_);
        ScreenSaverView::startAnimation();
    }
    void stopAnimation() override {
        note("stop " + serial_);
        ScreenSaverView::stopAnimation();
    }
    void animateOneFrame() override {
        note("frame " + serial_);
        if (abortFrame() > 0 && ++frames_ >= abortFrame()) {
            note("abort " + serial_);
            std::abort();
        }
        setNeedsDisplay(true);
    }
    void draw(const plat::CGRect&) override {
        note("draw " + serial_);
        auto context = plat::NSGraphicsContext::current()->cgContext();
        const auto size = bounds().size;
        context->setFillColor(plat::CGColor::rgb(1, 0, 0));
        context->fill(plat::CGRect(0, 0, size.width / 2, size.height));
        context->setFillColor(plat::CGColor::rgb(0, 0, 1));
        context->fill(plat::CGRect(size.width / 2, 0, size.width - size.width / 2, size.height));
    }
    // "h" is the saver's own key; every other key goes to the default handling.
    void keyDown(const plat::NSEvent& event) override {
        const std::string characters = event.characters().value_or("");
        if (characters == "h") {
            note("key " + serial_ + " h handled");
            return;
        }
        note("key " + serial_ + " " + characters + " default");
        ScreenSaverView::keyDown(event);
    }
    void keyUp(const plat::NSEvent&) override {}

private:
    std::string serial_;
    long frames_ = 0;
};

} // namespace

// With its bundle's identifier, as a module that finds its bundle by it registers: the host
// refuses a copy of the bundle under another identifier.
FLOXWYN_REGISTER_SAVER_OF_BUNDLE(FloxwynTestSaver, FLOXWYN_TEST_SAVER_IDENTIFIER)
