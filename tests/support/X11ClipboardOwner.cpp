/*
 * Serves X11 selections to tests from background threads, answering requests by writing a property
 * on the requestor's window and then sending SelectionNotify. The constructing thread opens the
 * connection, interns the atoms and takes the selection before the serving thread starts;
 * destruction stops and joins that thread before touching the connection again, so one thread at a
 * time uses it. Large content goes out step by step, each deletion of the property by the reader
 * prompting the next chunk. The stop flag and the endless owner's byte count are atomic because
 * both threads use them.
 */
#include "support/X11ClipboardOwner.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace floxwyn_test {

ClipboardLock::ClipboardLock() {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // Slashes and colons become underscores so that the display name fits in one file name: ":0"
    // gives "/tmp/floxwyn-test-clipboard_0.lock".
    for (char& c : display)
        if (c == '/' || c == ':')
            c = '_';
    const std::string path = "/tmp/floxwyn-test-clipboard" + display + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Blocks until the current holder lets go. The lock belongs to the open file, so closing the
    // descriptor, or the process ending, releases it, and the file itself can stay in place.
    if (fd_ >= 0)
        ::flock(fd_, LOCK_EX);
}

ClipboardLock::~ClipboardLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// A connection of its own whose 1 x 1 window owns one selection; from start() on, the
// connection belongs to the serving thread.
struct SelectionOwner {
    Display* display = nullptr;
    ::Window window = 0;
    Atom selection = 0;
    bool owned = false;
    std::atomic<bool> stop{false};
    std::thread thread;

    // False without a display.
    bool open(const std::string& name) {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        selection = XInternAtom(display, name.c_str(), False);
        return true;
    }

    // Needs a successful open() first, and everything the loop reads must be set before the call.
    template <class Loop>
    void start(Loop loop) {
        XSetSelectionOwner(display, selection, window, CurrentTime);
        // Waits until the server has handled the ownership request, so clients can find this owner
        // as soon as start() returns.
        XSync(display, False);
        // Asked now: the connection belongs to the serving thread from here on.
        owned = XGetSelectionOwner(display, selection) == window;
        thread = std::thread(std::move(loop));
    }

    // Does nothing when no display was opened, in which case no thread was started either.
    // Otherwise the join must come first: the loop may still be using the display and window
    // released below. The wait lasts about one poll timeout at most when the loop is idle.
    void close() {
        if (!display)
            return;
        stop = true;
        thread.join();
        XSetSelectionOwner(display, selection, None, CurrentTime);
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    // Tells the requestor that its answer is ready in the given property; None means the request
    // is refused. The property has to be written before this call, since the reader may fetch it
    // as soon as the event arrives.
    void reply(const XSelectionRequestEvent& request, Atom property) const {
        XEvent notify{};
        notify.xselection.type = SelectionNotify;
        notify.xselection.display = display;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.property = property;
        notify.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, 0, &notify);
        XFlush(display);
    }
};

} // namespace

struct X11ClipboardOwner::State : SelectionOwner {
    std::vector<Target> targets;
    std::size_t incrThreshold = 0;
    Atom targetsAtom = 0, incr = 0, atomAtom = 0;

    // Transfers under way: requestor window and property to the bytes still to send.
    struct Transfer {
        ::Window requestor;
        Atom property;
        Atom type;
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        bool finished = false;
    };
    std::vector<Transfer> transfers;

    void serve(const XSelectionRequestEvent& request) {
        if (request.target == targetsAtom) {
            std::vector<Atom> list{targetsAtom};
            for (const auto& t : targets)
                list.push_back(XInternAtom(display, t.name.c_str(), False));
            // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, which
            // is why a vector of Atom can be passed as it is.
            XChangeProperty(display, request.requestor, request.property, atomAtom, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            return reply(request, request.property);
        }
        for (const auto& t : targets) {
            if (XInternAtom(display, t.name.c_str(), False) != request.target)
                continue;
            if (!t.content)
                return; // never answered
            const auto& bytes = *t.content;
            // Content of exactly incrThreshold bytes still goes in one piece.
            if (bytes.size() > incrThreshold) {
                // Deletions must be selected before the reader learns of the transfer, or its
                // first one could be missed and the transfer would stall.
                XSelectInput(display, request.requestor, PropertyChangeMask);
                long size = static_cast<long>(bytes.size());
                XChangeProperty(display, request.requestor, request.property, incr, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
                transfers.push_back(
                    Transfer{request.requestor, request.property, request.target, bytes});
                return reply(request, request.property);
            }
            XChangeProperty(display, request.requestor, request.property, request.target, 8,
                            PropModeReplace, const_cast<unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            return reply(request, request.property);
        }
        reply(request, None);
    }

    // Sends the next chunk of the matching transfer. With 150000 bytes, the deletion of the INCR
    // property brings 65536 bytes, the next two bring 65536 and 18928, and the fourth brings an
    // empty property, which tells the reader that the content is complete.
    void propertyDeleted(const XPropertyEvent& event) {
        for (auto& t : transfers) {
            if (t.finished || t.requestor != event.window || t.property != event.atom)
                continue;
            const std::size_t chunk = std::min<std::size_t>(64 * 1024, t.bytes.size() - t.sent);
            XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                            t.bytes.data() + t.sent, static_cast<int>(chunk));
            t.sent += chunk;
            t.finished = chunk == 0;
            XFlush(display);
        }
    }

    void loop() {
        while (!stop) {
            // Drains Xlib's queue before polling: events already read from the socket would not
            // wake poll(). The 20 ms timeout bounds how long a stop request goes unnoticed.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest)
                    serve(event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    propertyDeleted(event.xproperty);
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
        }
    }
};

X11ClipboardOwner::X11ClipboardOwner(std::string selection, std::vector<Target> targets,
                                     std::size_t incrThreshold)
    : state_(std::make_unique<State>()) {
    auto& s = *state_;
    s.targets = std::move(targets);
    s.incrThreshold = incrThreshold;
    if (!s.open(selection))
        return;
    s.targetsAtom = XInternAtom(s.display, "TARGETS", False);
    s.incr = XInternAtom(s.display, "INCR", False);
    s.atomAtom = XA_ATOM;
    // The reference stays valid because the state lives on the heap and its thread is joined
    // before it is freed.
    s.start([&s] { s.loop(); });
}

X11ClipboardOwner::~X11ClipboardOwner() {
    state_->close();
}

bool X11ClipboardOwner::owns() const {
    return state_->owned;
}

// Keeps one transfer at a time: a later UTF8_STRING request replaces the requestor and property of
// the earlier one.
struct EndlessIncrOwner::State : SelectionOwner {
    std::string chunk;
    std::chrono::milliseconds pause{0};
    Atom targets = 0, utf8 = 0, incr = 0;
    ::Window requestor = 0;
    Atom property = 0;
    std::atomic<std::size_t> sent{0};

    void serve(const XSelectionRequestEvent& request) {
        if (request.target == targets) {
            Atom list[] = {targets, utf8};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(list), 2);
            return reply(request, request.property);
        }
        if (request.target != utf8)
            return reply(request, None);
        XSelectInput(display, request.requestor, PropertyChangeMask);
        // The announced 1048576 bytes are only the size hint INCR asks for; sending goes on past
        // them.
        long announced = 1 << 20;
        XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&announced), 1);
        requestor = request.requestor;
        property = request.property;
        reply(request, request.property);
    }

    void loop() {
        using Clock = std::chrono::steady_clock;
        // Time at which the next chunk goes out; empty while the reader has yet to delete the last
        // one. The pause is kept as a deadline instead of a sleep, so requests and the stop flag
        // are still handled meanwhile.
        std::optional<Clock::time_point> due;
        while (!stop) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest)
                    serve(event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                         event.xproperty.window == requestor && event.xproperty.atom == property)
                    due = Clock::now() + pause;
            }
            if (due && Clock::now() >= *due) {
                due.reset();
                XChangeProperty(display, requestor, property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(chunk.data()),
                                static_cast<int>(chunk.size()));
                XFlush(display);
                sent += chunk.size();
                continue;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // Polls in 1 ms steps while a chunk is waiting, to keep close to its deadline.
            poll(&fd, 1, due ? 1 : 10);
        }
    }
};

EndlessIncrOwner::EndlessIncrOwner(std::size_t chunk, std::chrono::milliseconds pause)
    : state_(std::make_unique<State>()) {
    auto& s = *state_;
    // The size must be above zero, since an empty chunk would end the transfer.
    s.chunk.assign(chunk, 'x');
    s.pause = pause;
    if (!s.open("CLIPBOARD"))
        return;
    s.targets = XInternAtom(s.display, "TARGETS", False);
    s.utf8 = XInternAtom(s.display, "UTF8_STRING", False);
    s.incr = XInternAtom(s.display, "INCR", False);
    s.start([&s] { s.loop(); });
}

EndlessIncrOwner::~EndlessIncrOwner() {
    state_->close();
}

bool EndlessIncrOwner::owns() const {
    return state_->owned;
}

// Counts bytes written to the property, including a last chunk the reader may not have fetched;
// callable while the thread is sending.
std::size_t EndlessIncrOwner::bytesSent() const {
    return state_->sent;
}

namespace {
int dropXError(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

// The handler is process-wide, so nested instances must end in reverse order to restore the right
// one.
QuietXErrors::QuietXErrors()
    : previous_(reinterpret_cast<void (*)()>(XSetErrorHandler(dropXError))) {}

QuietXErrors::~QuietXErrors() {
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

} // namespace floxwyn_test
