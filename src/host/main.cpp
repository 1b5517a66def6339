// floxwyn: runs a screen-saver bundle on the displays of this machine, or headless.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.hpp"
#include "host/Options.hpp"
#include "host/SaverBundle.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/FontMachinery.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"

#ifndef FLOXWYN_VERSION
#error "FLOXWYN_VERSION must be the program's version"
#endif

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !value[0]) {
        return std::nullopt;
    }
    return std::string(value);
}

int failWith(const std::string& message, int code = 1) {
    std::fprintf(stderr, "floxwyn: %s\n", message.c_str());
    return code;
}

// A stop signal before any view was made: nothing to stop, a normal end.
int endedBeforeTheViews() {
    ::alarm(0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace floxwyn::host;
    // First of all: a stop at any moment of the start-up ends the program normally.
    Host::stopOnTerminationSignals();
    // Memory running out, on any thread, ends it with one line and status 1, not an abort.
    plat::stopCleanlyWhenOutOfMemory();
    plat::stopCleanlyWhenGLibRunsOut();
    plat::ProcessInfo::setArguments(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    std::string error;
    auto options = parseOptions(arguments, environment("DISPLAY").has_value(),
                                environment("XSCREENSAVER_WINDOW"), &error);
    if (!options) {
        return failWith(error + "\n" + usageText(), 2);
    }
    if (options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("floxwyn %s\n", FLOXWYN_VERSION);
        return 0;
    }
    if (options->configure && options->mode != DisplayMode::window) {
        return failWith("--configure shows the sheet on an X window: give it alone or with "
                        "--window, on an X display");
    }
    auto bundlePath = locateBundle(options->bundle, &error);
    if (!bundlePath) {
        return failWith(error);
    }
    auto saver = loadSaverBundle(*bundlePath, &error);
    if (!saver) {
        return failWith(error);
    }
    if (Host::terminationRequested()) {
        return endedBeforeTheViews();
    }
    // The font machinery starts while there is room: pango makes its threads and fontconfig its
    // tables when text is first measured, which after the texture build may find none.
    plat::startFontMachinery();
    // The fonts the saver's views take when they are made (a canvas's information label, a
    // placeholder's text, the settings sheet's), matched now: after the texture build a new match
    // may find fontconfig's allocations failing, which it does not check.
    for (const auto& font :
         {plat::NSFont::monospacedDigitSystemFont(20), plat::NSFont::systemFont(20),
          plat::NSFont::systemFont(12), plat::NSFont::menuFont(14)}) {
        plat::prepareFont(*font);
    }

    // The X connection comes first: the GPU device starts on its display.
    std::shared_ptr<plat::X11Connection> connection;
    if (options->mode != DisplayMode::headless) {
        connection = plat::X11Connection::open();
        if (!connection) {
            const auto display = environment("DISPLAY");
            return failWith(display ? "cannot open the X display \"" +
                                          plat::loggableValue(*display) + "\""
                                    : std::string("cannot open the X display: DISPLAY is not set"));
        }
    }
    // Every saver draws on the GPU: without a device the saver's own stop would abort.
    auto device = plat::MTLCreateSystemDefaultDevice();
    if (!device && !Host::terminationRequested()) {
        return failWith("no GPU device: " + plat::MTLDefaultDeviceFailure() + "; the program ends");
    }
    if (Host::terminationRequested()) {
        return endedBeforeTheViews();
    }
    int status = 0;
    bool lost = false;
    {
        Host host(saver->principalClass, device);
        if (auto text = environment("FLOXWYN_SCALE")) {
            if (auto scale = parseScale(*text)) {
                host.setBackingScaleFactor(*scale);
            } else {
                std::fprintf(stderr,
                             "floxwyn: FLOXWYN_SCALE \"%s\" is no number from 1 to 4; using 1\n",
                             plat::loggableValue(*text).c_str());
            }
        }
        bool ready = false;
        switch (options->mode) {
        case DisplayMode::windowID:
            ready = host.setUpExistingWindow(connection, options->windowID, &error);
            break;
        case DisplayMode::root:
            ready = host.setUpRoot(connection, &error);
            break;
        case DisplayMode::fullscreen:
            ready = host.setUpFullscreen(connection, options->preview, &error);
            break;
        case DisplayMode::window:
            if (options->configure) {
                ready = host.setUpConfigure(
                    connection, options->windowSize.value_or(plat::CGSize(1280, 720)), &error);
            } else {
                ready = host.setUpWindow(connection,
                                         options->windowSize.value_or(plat::CGSize(1280, 720)),
                                         options->preview, &error);
            }
            break;
        case DisplayMode::headless:
            ready = host.setUpHeadless(options->headlessSizes, options->preview, &error);
            break;
        }
        if (!ready && !Host::terminationRequested()) {
            return failWith(error);
        }
        RunOptions run;
        run.frames = options->frames;
        run.outDir = options->outDir;
        run.every = options->every;
        if (ready && !host.run(run)) {
            status = 1;
        }
        host.stop();
        lost = host.displayLost();
    }
    // The views have stopped: what is left is the program's own exit. After a lost X server the
    // deadline stays, in case the GPU thread is caught in the dead connection after all.
    if (!lost) {
        ::alarm(0);
    }
    return status;
}
