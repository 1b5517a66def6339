/*
 * Turns the command line, with two facts about the environment (whether there is a display, and
 * the window named by XSCREENSAVER_WINDOW), into one Options value or a reason for refusal. Strict
 * text parsers for numbers, window ids, sizes and scales feed a single pass over the arguments in
 * parseOptions. The display mode is settled only after that pass, since it may come from an
 * argument, from the environment or from the default, and checks that depend on the mode come
 * last. Nothing here opens a display or touches the file system.
 */
#include "host/Options.hpp"

#include <charconv>

#include "platform/log/Logger.hpp"

namespace floxwyn::host {

namespace {

// Accepts the text only if the whole of it is one number in range: from_chars skips no spaces and
// takes no sign for an unsigned type, and the comparison of ptr with end refuses trailing
// characters. So "12" gives 12, while "", "-1", " 12", "12a" and a value too large for unsigned
// long give std::nullopt.
std::optional<unsigned long> parseNumber(const std::string& text, int base = 10) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars does not understand a 0x prefix, even for base 16, so it is stepped over here:
    // "0x1a" is read from "1a" and gives 26.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
    }
    unsigned long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Window ids come as decimal or as 0x-prefixed hexadecimal (xscreensaver passes the latter).
std::optional<unsigned long> parseWindowID(const std::string& text) {
    // The prefix alone decides the base: "0x10" is 16 but "10" is ten, and hexadecimal digits
    // without the prefix are refused. A bare "0x" is too short to count as hexadecimal, so it is
    // read as decimal and fails at the "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    auto id = parseNumber(text, hex ? 16 : 10);
    // Zero is no window in X, and it is also what Options::windowID holds when no window was
    // named.
    if (!id || *id == 0) {
        return std::nullopt;
    }
    return id;
}

} // namespace

std::optional<plat::CGSize> parseSize(const std::string& text) {
    // The split is at the first "x", and parseNumber then refuses anything odd on either side:
    // "1280x720" gives 1280 and 720, "1280x" leaves an empty height, and "1280x720x2" leaves
    // "720x2", which is no number.
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    auto w = parseNumber(text.substr(0, x));
    auto h = parseNumber(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) {
        return std::nullopt;
    }
    return plat::CGSize(static_cast<double>(*w), static_cast<double>(*h));
}

// Unlike the other numbers, a scale may have a fraction. from_chars also reads "nan" and "inf";
// the range test is written as negated comparisons because a NaN fails both of them and is thereby
// refused, where value < 1 || value > 4 would let it through.
std::optional<double> parseScale(const std::string& text) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !(value >= 1) ||
        !(value <= 4)) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, bool hasDisplay,
                                    const std::optional<std::string>& screensaverWindow,
                                    std::string* error) {
    Options options;
    // Tells a mode chosen by an argument from the headless default already in options.mode.
    // Without it an explicit --headless would look like no choice and could be overridden by the
    // environment.
    bool modeGiven = false;
    // Gives each refusal one form: the message is stored if the caller wants it, and the result is
    // empty, so no half-filled Options gets out.
    auto bad = [&](std::string message) -> std::optional<Options> {
        if (error) {
            *error = std::move(message);
        }
        return std::nullopt;
    };
    // Records a chosen mode and returns false on a conflict. Naming the same mode twice is
    // accepted; two different modes are refused, except for root with windowID.
    auto setMode = [&](DisplayMode mode) {
        if (modeGiven && options.mode != mode) {
            // xscreensaver's settings program previews a hack as "--root --window-id ID": the
            // given window wins over the root.
            const bool rootAndWindow =
                (mode == DisplayMode::root && options.mode == DisplayMode::windowID) ||
                (mode == DisplayMode::windowID && options.mode == DisplayMode::root);
            if (!rootAndWindow) {
                return false;
            }
            // Root arriving after a window id changes nothing, while a window id arriving after
            // root falls through and replaces it. Either order of "--root --window-id 5" therefore
            // ends as windowID.
            if (mode == DisplayMode::root) {
                return true;
            }
        }
        options.mode = mode;
        modeGiven = true;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again as an option. Call it at most once per option; at the end of the list it
        // returns std::nullopt and leaves i alone.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--configure") {
            options.configure = true;
        } else if (arg == "--headless") {
            auto list = value();
            if (!list) {
                return bad("--headless needs sizes, e.g. --headless 1280x720,640x480");
            }
            // Drops the default 1280x720 display, or the list of an earlier --headless, so that
            // the last list given counts alone.
            options.headlessSizes.clear();
            std::size_t start = 0;
            while (true) {
                // For "1280x720,640x480" the first comma is at 8, giving "1280x720", and start
                // becomes 9. No further comma is found, and the huge count that then results is
                // cut by substr to the rest, "640x480". A trailing or doubled comma yields an
                // empty piece, which parseSize refuses.
                const auto comma = list->find(',', start);
                auto size = parseSize(list->substr(start, comma - start));
                if (!size) {
                    return bad("--headless: \"" + plat::loggableValue(*list) +
                               "\" is no list of sizes WxH[,WxH...]");
                }
                options.headlessSizes.push_back(*size);
                if (comma == std::string::npos) {
                    break;
                }
                start = comma + 1;
            }
            if (!setMode(DisplayMode::headless)) {
                return bad("choose one display option");
            }
        } else if (arg == "--window") {
            // An optional size follows.
            if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
                // The size is looked at in place and i moves only once it has parsed, because the
                // next argument may be an option of its own. One that does not start with "--" has
                // to be a size.
                auto size = parseSize(arguments[i + 1]);
                if (!size) {
                    return bad("--window: \"" + plat::loggableValue(arguments[i + 1]) +
                               "\" is no size WxH");
                }
                options.windowSize = size;
                ++i;
            }
            if (!setMode(DisplayMode::window)) {
                return bad("choose one display option");
            }
        } else if (arg == "--fullscreen") {
            if (!setMode(DisplayMode::fullscreen)) {
                return bad("choose one display option");
            }
        } else if (arg == "--root" || arg == "-root") {
            if (!setMode(DisplayMode::root)) {
                return bad("choose one display option");
            }
        } else if (arg == "--window-id" || arg == "-window-id") {
            auto text = value();
            // A missing value and an unreadable one both end up as an empty id and share one
            // message.
            auto id = text ? parseWindowID(*text) : std::nullopt;
            if (!id) {
                return bad("--window-id needs a window id (decimal or 0x hexadecimal)");
            }
            options.windowID = *id;
            if (!setMode(DisplayMode::windowID)) {
                return bad("choose one display option");
            }
        } else if (arg == "--frames") {
            auto text = value();
            auto n = text ? parseNumber(*text) : std::nullopt;
            if (!n || *n == 0) {
                return bad("--frames needs a count above 0");
            }
            options.frames = *n;
        } else if (arg == "--every") {
            auto text = value();
            auto n = text ? parseNumber(*text) : std::nullopt;
            if (!n || *n == 0) {
                return bad("--every needs a count above 0");
            }
            options.every = *n;
        } else if (arg == "--out") {
            auto text = value();
            if (!text || text->empty()) {
                return bad("--out needs a folder");
            }
            options.outDir = *text;
        } else if (arg == "--bundle") {
            auto text = value();
            if (!text || text->empty()) {
                return bad("--bundle needs the path of a .saver folder");
            }
            // Only emptiness is tested here; locateBundle finds out whether a given path is a
            // folder.
            options.bundle = *text;
        } else {
            return bad("unknown option \"" + plat::loggableValue(arg) + "\" (see --help)");
        }
    }
    // Without a display option the environment's window goes before the display: under a screen
    // saver daemon both exist, and its window is the one meant. With neither, the mode keeps its
    // headless default.
    if (!modeGiven) {
        if (screensaverWindow) {
            auto id = parseWindowID(*screensaverWindow);
            if (!id) {
                return bad("XSCREENSAVER_WINDOW \"" + plat::loggableValue(*screensaverWindow) +
                           "\" is no window id");
            }
            options.mode = DisplayMode::windowID;
            options.windowID = *id;
        } else if (hasDisplay) {
            options.mode = DisplayMode::window;
        }
    }
    // xscreensaver starts its hacks with --root and hands its own window over in
    // XSCREENSAVER_WINDOW: that window is the one to draw into.
    if (options.mode == DisplayMode::root && screensaverWindow) {
        // This runs only while the mode is still root. A window named with --window-id has already
        // turned it into windowID, so the command line wins over the environment.
        auto id = parseWindowID(*screensaverWindow);
        if (!id) {
            return bad("XSCREENSAVER_WINDOW \"" + plat::loggableValue(*screensaverWindow) +
                       "\" is no window id");
        }
        options.mode = DisplayMode::windowID;
        options.windowID = *id;
    }
    // Tested after the mode is final, so --out may stand before or after --headless. With a
    // display and no display option the mode has become window, and --out is refused.
    if (options.outDir && options.mode != DisplayMode::headless) {
        return bad("--out works with the headless display only");
    }
    return options;
}

// Kept by hand beside parseOptions: a new option or default has to be entered in both. The parser
// also takes the short spellings -h, -root and -window-id.
std::string usageText() {
    return "Usage: floxwyn [display] [options]\n"
           "Displays (headless when there is no DISPLAY, else a window):\n"
           "  --headless WxH[,WxH...]  virtual displays of these sizes\n"
           "  --window [WxH]           one ordinary window (1280x720 unless given), at most\n"
           "                           the size of the main monitor, in its middle\n"
           "  --fullscreen             one borderless window per monitor (a mirror gets none)\n"
           "  --window-id ID           draw into an existing window (also XSCREENSAVER_WINDOW)\n"
           "  --root                   draw on the root window\n"
           "Options:\n"
           "  --preview                add a 320x200 preview; it shows the chosen saver in\n"
           "                           every display mode\n"
           "  --frames N               stop after N host ticks (30 a second)\n"
           "  --out DIR                headless: write each display's frame as PNG into DIR\n"
           "  --every K                with --out: at every K-th tick (default 1)\n"
           "  --bundle PATH            the .saver bundle to run\n"
           "  --configure              show the first view's configure sheet\n"
           "  --version, --help\n"
           "Keys end the screen saver unless the saver uses them. FLOXWYN_SCALE (1 to 4) sets\n"
           "the backing scale factor of X displays (default 1).\n";
}

} // namespace floxwyn::host
