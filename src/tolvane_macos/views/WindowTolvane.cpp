/*
 * Helpers that act on the window, controller or workspace they are given and keep no state between
 * calls. The two reports take different routes: tzPrintKeyLoop writes to standard output as it
 * goes, through line, sprint and sprintValues, while processInfoAsLines collects its lines and
 * leaves printing to the caller. The key-loop report gets its texts mainly from responderText,
 * which picks the form by the responder's dynamic type. A missing object in either report becomes
 * a placeholder text, so one gap does not end the report.
 */
#include "tolvane_macos/views/WindowTolvane.hpp"

#include <algorithm>

#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSView.hpp"

namespace tzmac {

using namespace plat;

// An exact comparison: a scale factor of 1 or 3 gives false, so this asks for 2x and not for high
// resolution in general.
bool isRetina(const NSWindow& window) {
    return window.backingScaleFactor() == 2.0;
}

// The returned list holds what was activated, so the caller can deactivate it later; with neither
// distance given it is empty. Nothing here fixes the view horizontally, so leading, trailing or
// width must come from elsewhere.
tz::LayoutConstraints tzbAttachView(NSWindow& window, const NSViewRef& view,
                                    std::optional<CGFloat> topLayoutGuide,
                                    std::optional<CGFloat> bottomLayoutGuide) {
    tz::LayoutConstraints made;
    auto guide = window.contentLayoutGuide();
    using A = NSLayoutConstraint::Attribute;
    using R = NSLayoutConstraint::Relation;
    if (topLayoutGuide) {
        made.push_back(tz::tzActivate(
            tz::detail::makeConstraint(view, A::top, R::equal, guide, A::top, 1, *topLayoutGuide)));
    }
    if (bottomLayoutGuide) {
        // Negated because layout attributes grow downwards: a distance of 20 gives view.bottom =
        // guide.bottom - 20, which puts the edge 20 points inside the guide, just as a positive
        // top distance does.
        made.push_back(tz::tzActivate(tz::detail::makeConstraint(
            view, A::bottom, R::equal, guide, A::bottom, 1, -*bottomLayoutGuide)));
    }
    return made;
}

void setFrameOriginToPositionWindowInCenterOfScreen(NSWindow& window) {
    auto screen = window.screen();
    if (!screen) {
        return;
    }
    const CGRect s = screen->frame();
    const CGRect w = window.frame();
    // Half of the free space goes on either side. A screen starting at x 1440 and 1920 wide with
    // an 800 wide window gives 1440 + (1920 - 800) / 2 = 2000. A window larger than the screen
    // gets a negative share and overhangs both sides equally.
    window.setFrameOrigin(CGPoint{s.origin.x + (s.size.width - w.size.width) / 2,
                                  s.origin.y + (s.size.height - w.size.height) / 2});
}

// The line is assembled first and written together with its terminator, then flushed, so it shows
// up at once even if the program stops soon after.
void sprintValues(const std::vector<std::string>& values, const std::string& separator,
                  const std::string& terminator) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes before each value except the first, so none trails; an empty list
        // prints the terminator alone.
        line += (i ? separator : std::string()) + values[i];
    }
    std::cout << line << terminator << std::flush;
}

// typeid on a reference to a polymorphic object yields the dynamic type, so a subclass shows under
// its own name. For a view the bounds are converted to nullptr, meaning the window's coordinates,
// which makes views with different superviews comparable.
std::string responderText(const NSResponder& responder) {
    const std::string name = objectClassName(&responder, typeid(responder));
    if (auto view = dynamic_cast<const NSView*>(&responder)) {
        const CGRect f = view->convertRect(view->bounds(), nullptr);
        return name + " (" + describe(f.origin.x) + ", " + describe(f.origin.y) + ", " +
               describe(f.size.width) + ", " + describe(f.size.height) + ")";
    }
    return name + " " + responder.description();
}

namespace {
std::string optionalText(const NSResponder* responder) {
    return responder ? responderText(*responder) : std::string("nil");
}
// One value is passed, so the empty separator never appears.
void line(const NSWindow& window, const std::string& text) {
    sprint(window, "", "\n", text);
}
} // namespace

void tzPrintKeyLoop(NSWindow& window) {
    line(window, "printKeyViewLoop: " + window.description());
    auto initial = window.initialFirstResponder();
    line(window, "<window>.initialFirstResponder = " + optionalText(initial.get()));
    auto first = window.firstResponder();
    if (first) {
        line(window, "<window>.firstResponder = " + responderText(*first));
        if (auto nextView = std::dynamic_pointer_cast<NSView>(first->nextResponder())) {
            line(window, "<window>.firstResponder.nextResponder? = " + responderText(*nextView));
            line(window, "<window>.firstResponder as? NSView.nextKeyView = " +
                             optionalText(nextView->nextKeyView().get()));
            line(window, "<window>.firstResponder as? NSView.nextValidKeyView = " +
                             optionalText(nextView->nextValidKeyView().get()));
        }
    }
    // The walk below needs a starting view; without one the report ends after the lines above.
    if (!initial) {
        return;
    }
    // The second view of the walk is kept because a loop may close there and bypass the initial
    // one.
    const auto n = initial->nextValidKeyView();
    auto current = initial;
    int counter = 1;
    // Ends at a missing next view, on return to the initial view, or on meeting the second view
    // again. For initial, A, B, A it prints 1: A and 2: B, then stops. On the first pass v is
    // always n, so without the counter test nothing would be printed.
    while (auto v = current->nextValidKeyView()) {
        if (v == initial || (counter > 1 && v == n)) {
            break;
        }
        current = v;
        // The star marks the view that is the window's first responder at this moment.
        line(window, std::string(v == first ? "* " : "") + std::to_string(counter) + ": " +
                         responderText(*v));
        ++counter;
    }
    // Asked again because v is gone after the loop: a view here means the walk closed on itself,
    // null means the chain ran out.
    auto next = current->nextValidKeyView();
    line(window, next ? "--> loop to first: " + next->description() : std::string("end"));
}

// A controller without a window takes the show branch, the same as one whose window is hidden.
void toggleWindow(NSWindowController& controller) {
    const auto& window = controller.window();
    if (window && window->isVisible()) {
        controller.close();
    } else {
        controller.showWindow(nullptr);
    }
}

void showWindow(NSWindowController& controller) {
    controller.showWindow(nullptr);
}

void closeWindow(NSWindowController& controller) {
    controller.close();
}

// A failure is both printed and returned, so callers may ignore the result without losing the
// message.
bool tzOpenUrl(NSWorkspace& workspace, const URL& url) {
    const bool opened = workspace.open(url);
    if (!opened) {
        std::cout << "📮 Error opening " << url.absoluteString() << std::endl;
    }
    return opened;
}

namespace {
std::string appText(const NSRunningApplicationRef& app) {
    return app ? app->description() : std::string("nil");
}
} // namespace

// Any sortKey other than "localizedName" sorts by bundle identifier. The filter is a
// case-sensitive substring of the bundle identifier.
std::vector<std::string> processInfoAsLines(const NSWorkspace& workspace,
                                            const std::string& sortKey,
                                            const std::optional<std::string>& filter) {
    const std::string rule(108, '-');
    std::vector<std::string> lines;
    lines.push_back(rule);
    lines.push_back("sharedWorkspace().menuBarOwningApplication = " +
                    appText(workspace.menuBarOwningApplication()));
    lines.push_back("sharedWorkspace().frontmostApplication = " +
                    appText(workspace.frontmostApplication()));
    lines.push_back("NSRunningApplication.currentApplication() = " +
                    NSRunningApplication::current()->description());
    lines.push_back(rule);
    lines.push_back("Running Applications:");
    auto apps = workspace.runningApplications();
    // Decided once, before the sort, so that the key does not compare strings on every call.
    const bool byName = sortKey == "localizedName";
    auto key = [byName](const NSRunningApplicationRef& a) {
        return byName ? a->localizedName() : a->bundleIdentifier();
    };
    // Missing values first.
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (const auto& app : apps) {
        if (filter) {
            const auto& id = app->bundleIdentifier();
            // An application without a bundle identifier cannot match, so any filter, even an
            // empty one, drops it.
            if (!id || id->find(*filter) == std::string::npos) {
                continue;
            }
        }
        // Missing name, identifier and bundle URL print as empty text; a missing executable URL or
        // launch date prints as "nil".
        lines.push_back("💛 ra.localizedName = " + app->localizedName().value_or(""));
        lines.push_back("   ra.bundleIdentifier = " + app->bundleIdentifier().value_or(""));
        lines.push_back("   ra.bundleURL = " +
                        (app->bundleURL() ? app->bundleURL()->path() : std::string()));
        lines.push_back("   ra.executableURL = " + (app->executableURL()
                                                        ? app->executableURL()->absoluteString()
                                                        : std::string("nil")));
        lines.push_back("   ra.processIdentifier = " + std::to_string(app->processIdentifier()));
        lines.push_back("   ra.launchDate = " + (app->launchDate()
                                                     ? describeDate(*app->launchDate())
                                                     : std::string("nil")));
    }
    lines.push_back(rule);
    return lines;
}

} // namespace tzmac
