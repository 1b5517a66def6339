/*
 * Reads a pasteboard by asking the owner of an X selection to convert its contents. A read first
 * converts TARGETS to learn what the owner offers, maps those targets to pasteboard types, then
 * converts the target that stands for the wanted type; text, property lists, items and objects are
 * built on that path. The X connection opens on the first read, is reused, and is dropped after an
 * incremental transfer is given up. types(), data() and the limit accessors take the mutex, while
 * offeredTypes() and convert() rely on their caller holding it.
 */
#include "platform/appkit/NSPasteboard.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"
#include "platform/uti/UTType.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <poll.h>

namespace plat {

// Types are compared as plain strings. typeOfTarget names only the string and file URL types
// itself; another type is found when the MIME lookup yields the same text or the owner lists a
// target of exactly that name.
const NSPasteboardType NSPasteboardTypeString = "public.utf8-plain-text";
const NSPasteboardType NSPasteboardTypePDF = "com.adobe.pdf";
const NSPasteboardType NSPasteboardTypeTIFF = "public.tiff";
const NSPasteboardType NSPasteboardTypePNG = "public.png";
const NSPasteboardType NSPasteboardTypeRTF = "public.rtf";
const NSPasteboardType NSPasteboardTypeRTFD = "com.apple.flat-rtfd";
const NSPasteboardType NSPasteboardTypeHTML = "public.html";
const NSPasteboardType NSPasteboardTypeTabularText = "public.utf8-tab-separated-values-text";
const NSPasteboardType NSPasteboardTypeFont = "org.floxwyn.pasteboard.font";
const NSPasteboardType NSPasteboardTypeRuler = "org.floxwyn.pasteboard.ruler";
const NSPasteboardType NSPasteboardTypeColor = "org.floxwyn.pasteboard.color";
const NSPasteboardType NSPasteboardTypeSound = "org.floxwyn.pasteboard.sound";
const NSPasteboardType NSPasteboardTypeMultipleTextSelection =
    "org.floxwyn.pasteboard.multiple-text-selection";
const NSPasteboardType NSPasteboardTypeTextFinderOptions =
    "org.floxwyn.pasteboard.text-finder-options";
const NSPasteboardType NSPasteboardTypeURL = "public.url";
const NSPasteboardType NSPasteboardTypeFileURL = "public.file-url";
const NSPasteboardType NSFileContentsPboardType = "org.floxwyn.pasteboard.file-contents";

// offeredTypes interns the pasteboard's name as an X selection atom, so these strings decide which
// selection is read. CLIPBOARD is the selection desktop programs use for copy and paste, and
// XdndSelection the one used by drag and drop.
const NSPasteboardName NSGeneralPboard = "CLIPBOARD";
const NSPasteboardName NSFontPboard = "org.floxwyn.pasteboard.name.font";
const NSPasteboardName NSRulerPboard = "org.floxwyn.pasteboard.name.ruler";
const NSPasteboardName NSFindPboard = "org.floxwyn.pasteboard.name.find";
const NSPasteboardName NSDragPboard = "XdndSelection";

// The extension is appended as given, with no change of case or of a leading dot: "txt" gives
// "NSTypedFilenamesPboardType:txt".
NSPasteboardType NSCreateFilenamePboardType(std::string_view fileExtension) {
    return "NSTypedFilenamesPboardType:" + std::string(fileExtension);
}

NSPasteboardType NSCreateFileContentsPboardType(std::string_view fileExtension) {
    return "NSTypedFileContentsPboardType:" + std::string(fileExtension);
}

namespace {

const Logger& log() {
    static const Logger logger("floxwyn", "Pasteboard");
    return logger;
}

// Seconds to wait for one answer or one chunk, not for a whole transfer; TransferLimits::seconds
// bounds that.
constexpr double requestTimeout = 1.0;

using Clock = std::chrono::steady_clock;

bool isUtf8(const Data& data) {
    const auto& b = data.bytes();
    return unicode::isValidUtf8(
        std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Copies the bytes unchecked; string() tests them with isUtf8 first.
std::string text(const Data& data) {
    return std::string(data.bytes().begin(), data.bytes().end());
}

// The type a target stands for; its own name when it stands for none.
std::optional<NSPasteboardType> typeOfTarget(const std::string& target) {
    // These names serve the selection protocol and are not content. Offered as types, they could
    // be requested by a read, and converting DELETE asks the owner to delete the selection.
    static const char* const notTypes[] = {"TARGETS",      "MULTIPLE", "TIMESTAMP",
                                           "SAVE_TARGETS", "DELETE",   "INCR"};
    for (const char* name : notTypes)
        if (target == name)
            return std::nullopt;
    if (target == "UTF8_STRING" || target == "text/plain;charset=utf-8")
        return NSPasteboardTypeString;
    // The list may hold several lines. data() returns it whole for this type, and readObjects
    // splits it.
    if (target == "text/uri-list")
        return NSPasteboardTypeFileURL;
    // A MIME type without a declared identifier gets a dynamic one, which is passed over so that
    // the target's own name stays usable as a type.
    if (target.find('/') != std::string::npos) {
        auto id = UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, target, std::nullopt);
        if (!UTTypeIsDynamic(id))
            return id;
    }
    return target;
}

// While alive, X errors (an owner listing an atom that does not exist, a requestor window gone)
// are logged instead of ending the process, as Xlib's default handler would.
int logXError(Display*, XErrorEvent* error) {
    log().error("X error %d (request %d) while reading the clipboard",
                static_cast<int>(error->error_code), static_cast<int>(error->request_code));
    // Xlib ignores the value; what matters is that the handler returns, which lets the process go
    // on.
    return 0;
}

// Xlib has one error handler for the whole process, so while a guard lives, errors from other
// displays are logged here too. Nested guards must end in reverse order, which scoping ensures,
// since each puts back the handler it found.
struct XErrorGuard {
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
    explicit XErrorGuard(Display* d)
        : display(d)
        , previous(XSetErrorHandler(logXError)) {}
    // X requests are buffered and their errors arrive later. XSync waits until the server has
    // handled them all, so errors caused under the guard reach logXError before the previous
    // handler returns.
    ~XErrorGuard() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;
};

} // namespace

// One X client connection with an unmapped window that receives the replies. convert() runs a
// whole request; waitFor() and takeProperty() are its steps. Both events and the property outlive
// a request, so convert() begins by clearing what an earlier one left behind.
struct NSPasteboard::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    Atom selection = 0;
    // The property on our window into which the owner writes. Each request uses the same one, so
    // it must be deleted before the next value is awaited.
    Atom property = 0;
    // The property type by which an owner announces that the data will follow in chunks.
    Atom incr = 0;
    // Set when a transfer was given up while its owner may still be sending: the connection is
    // then dropped, so that nothing of that transfer reaches a later read.
    bool abandoned = false;

    // How a wait or a read ended.
    enum class Outcome { done, timedOut, overTime, tooLarge };

    ~Connection() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    // Waits up to the time-out, and not past the end of the whole transfer, for an event of the
    // type on our window.
    Outcome waitFor(int type, XEvent& event, const std::function<bool(const XEvent&)>& matches,
                    Clock::time_point transferEnd) {
        using namespace std::chrono;
        const auto requestEnd =
            Clock::now() + duration_cast<Clock::duration>(duration<double>(requestTimeout));
        // The earlier deadline wins, and the outcome tells which it was. With 10 s allowed and 9.5
        // s used, the wait lasts 0.5 s and ends as overTime; at the start it lasts 1 s and ends as
        // timedOut.
        const auto end = std::min(requestEnd, transferEnd);
        for (;;) {
            // Events of this type that do not match are taken off the queue and dropped, so a
            // later wait will not see them.
            while (XCheckTypedWindowEvent(display, window, type, &event))
                if (matches(event))
                    return Outcome::done;
            const auto left = duration_cast<milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return end == requestEnd ? Outcome::timedOut : Outcome::overTime;
            // Sleeps until the socket has data or the time is up. An early wake-up does no harm,
            // since the loop checks the queue and works out the remaining time again.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
            // Moves what has arrived from the socket into Xlib's queue, where the check at the top
            // of the loop looks. It does not flush, so callers must flush their requests before
            // waiting.
            XEventsQueued(display, QueuedAfterReading);
        }
    }

    // Reads and deletes our property; the bytes as they lie (32-bit items as 32 bits each).
    // Nothing when it cannot be read or holds more than room bytes (tooLarge set).
    std::optional<std::pair<Atom, std::vector<std::uint8_t>>> takeProperty(std::size_t room,
                                                                           bool& tooLarge) {
        std::vector<std::uint8_t> bytes;
        Atom type = None;
        // Counted in 32-bit units, as XGetWindowProperty expects, whatever the format of the
        // items.
        long offset = 0;
        for (;;) {
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* chunk = nullptr;
            // Asks for at most 65,536 units, or 262,144 bytes, per call. The property is not
            // deleted by the read, because deletion tells an incremental owner to send more and
            // must wait until all parts are here.
            if (XGetWindowProperty(display, window, property, offset, 1 << 16, False,
                                   AnyPropertyType, &type, &format, &count, &remaining,
                                   &chunk) != Success)
                return std::nullopt;
            const std::size_t got =
                format == 32 ? count * 4 : count * static_cast<unsigned long>(format / 8);
            // The unread rest counts too, so an oversized value is refused after the first part.
            // With room for 1,000,000 bytes and a value of 3,000,000, the first call gets 262,144
            // and reports 2,737,856 remaining, and the read stops there.
            if (bytes.size() + got + remaining > room) {
                if (chunk)
                    XFree(chunk);
                XDeleteProperty(display, window, property);
                XFlush(display);
                tooLarge = true;
                return std::nullopt;
            }
            if (format == 32) {
                // Xlib hands 32-bit items over as longs.
                const auto* items = reinterpret_cast<const long*>(chunk);
                for (unsigned long i = 0; i < count; ++i) {
                    // Where long has 64 bits, three atoms take 24 bytes in the chunk but 12 here.
                    // They keep the host's byte order, so offeredTypes can copy them straight back
                    // into integers.
                    const auto v = static_cast<std::uint32_t>(items[i]);
                    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
                    bytes.insert(bytes.end(), p, p + 4);
                }
            } else if (chunk) {
                bytes.insert(bytes.end(), chunk,
                             chunk + count * static_cast<unsigned long>(format / 8));
            }
            // A full part of 262,144 8-bit items advances the offset by 262,144 × 8 / 32 = 65,536
            // units, exactly what was asked for.
            offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
            if (chunk)
                XFree(chunk);
            // Stopping on a part without items keeps the loop from asking for the same offset
            // forever.
            if (remaining == 0 || count == 0)
                break;
        }
        // In an incremental transfer this deletion is the signal for the next chunk. The flush
        // sends it now, as the wait that follows does not.
        XDeleteProperty(display, window, property);
        XFlush(display);
        return std::pair{type, std::move(bytes)};
    }

    // The owner may announce an incremental transfer and never end it: the limits bound what
    // one conversion may bring and how long it may take.
    std::optional<std::vector<std::uint8_t>> convert(const std::string& target,
                                                     const NSPasteboard::TransferLimits& limits) {
        using namespace std::chrono;
        // Fixed once and passed to each wait, so an owner that sends small chunks steadily still
        // cannot exceed the limit.
        const auto transferEnd =
            Clock::now() + duration_cast<Clock::duration>(duration<double>(limits.seconds));
        const Atom targetAtom = XInternAtom(display, target.c_str(), False);
        XEvent event;
        // Replies to requests that timed out earlier are no answer to this one.
        while (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
        }
        // A value left by an earlier request would otherwise be read as the answer to this one.
        XDeleteProperty(display, window, property);
        XConvertSelection(display, selection, targetAtom, property, window, CurrentTime);
        XFlush(display);
        // Logs the limit that was passed and gives the empty result. Outcome::done logs nothing,
        // for a property that could not be read.
        const auto refuse = [&](Outcome outcome) -> std::optional<std::vector<std::uint8_t>> {
            if (outcome == Outcome::tooLarge)
                log().error("the clipboard owner sent more than %zu bytes of %{public}s; read "
                            "nothing",
                            limits.bytes, target);
            else if (outcome == Outcome::overTime)
                log().error("reading %{public}s from the clipboard took longer than %g s; read "
                            "nothing",
                            target, limits.seconds);
            return std::nullopt;
        };
        const auto answered = waitFor(
            SelectionNotify, event,
            [&](const XEvent& e) {
                // Both atoms must match, since a late reply to a request for another target may
                // still arrive.
                return e.xselection.selection == selection && e.xselection.target == targetAtom;
            },
            transferEnd);
        if (answered == Outcome::timedOut) {
            log().error("the clipboard owner did not answer for %{public}s within a second",
                        target);
            return std::nullopt;
        }
        if (answered != Outcome::done)
            return refuse(answered);
        // The owner replies without a property when it cannot supply this target. That is an
        // ordinary answer, so it is not logged.
        if (event.xselection.property == None)
            return std::nullopt;
        // Notices queued so far belong to the property about to be read. They go before
        // takeProperty deletes it, because that deletion starts an incremental transfer and the
        // next new value is its first chunk.
        while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
        }
        bool tooLarge = false;
        auto first = takeProperty(limits.bytes, tooLarge);
        if (!first)
            return refuse(tooLarge ? Outcome::tooLarge : Outcome::done);
        // Other property types are not examined: the bytes are returned as they came, possibly
        // empty.
        if (first->first != incr)
            return std::move(first->second);
        // An incremental transfer: a chunk per new value, ended by an empty one. Given up, it
        // leaves an owner that may go on sending.
        std::vector<std::uint8_t> all;
        for (;;) {
            const auto sent = waitFor(
                PropertyNotify, event,
                [&](const XEvent& e) {
                    // Our own deletions raise PropertyNotify as well, with the state
                    // PropertyDelete, and must not count as chunks.
                    return e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                transferEnd);
            if (sent != Outcome::done) {
                abandoned = true;
                if (sent == Outcome::timedOut) {
                    log().error("the clipboard owner stopped sending %{public}s", target);
                    return std::nullopt;
                }
                return refuse(sent);
            }
            // Each chunk is held to the room left, so all never grows past limits.bytes and the
            // subtraction cannot wrap.
            auto chunk = takeProperty(limits.bytes - all.size(), tooLarge);
            if (!chunk) {
                abandoned = true;
                return refuse(tooLarge ? Outcome::tooLarge : Outcome::done);
            }
            if (chunk->second.empty())
                return all;
            all.insert(all.end(), chunk->second.begin(), chunk->second.end());
        }
    }
};

NSPasteboard::NSPasteboard(PassKey, NSPasteboardName name)
    : name_(std::move(name)) {}

// Makes a new object on each call, even for a name used before. The X server is not contacted
// until the first read.
std::shared_ptr<NSPasteboard> NSPasteboard::withName(NSPasteboardName name) {
    return std::make_shared<NSPasteboard>(PassKey{}, std::move(name));
}

// Defined here because Connection is complete only in this file.
NSPasteboard::~NSPasteboard() = default;

// The shared pointer is allocated once and never freed, so the general pasteboard stays usable
// while other static objects are destroyed at exit.
std::shared_ptr<NSPasteboard> NSPasteboard::general() {
    static auto* pasteboard = new std::shared_ptr<NSPasteboard>(withName(NSGeneralPboard));
    return *pasteboard;
}

bool NSPasteboard::hasTextForm(std::string_view type) {
    return UTTypeConformsTo(type, "public.text") || UTTypeConformsTo(type, "public.url");
}

// The types on offer in the owner's order, each with the target to request for it. Returns nullopt
// when no display can be opened, and an empty list when there is no owner or it gave no usable
// answer.
std::optional<std::vector<std::pair<NSPasteboardType, std::string>>> NSPasteboard::offeredTypes() {
    if (!connection_) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return std::nullopt;
        auto c = std::make_unique<Connection>();
        c->display = display;
        c->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Needed for the PropertyNotify events that announce the chunks of an incremental
        // transfer.
        XSelectInput(display, c->window, PropertyChangeMask);
        c->selection = XInternAtom(display, name_.c_str(), False);
        c->property = XInternAtom(display, "FLOXWYN_PASTEBOARD", False);
        c->incr = XInternAtom(display, "INCR", False);
        connection_ = std::move(c);
    }
    std::vector<std::pair<NSPasteboardType, std::string>> offered;
    auto targets = convert("TARGETS", true);
    // convert() may have dropped the connection, so it is tested again before use.
    if (!targets || !connection_)
        return offered;
    XErrorGuard guard(connection_->display);
    // Each atom takes four bytes: 12 bytes give steps at 0, 4 and 8, and an incomplete last group
    // is ignored.
    for (std::size_t i = 0; i + 4 <= targets->size(); i += 4) {
        std::uint32_t atom;
        std::memcpy(&atom, targets->data() + i, 4);
        char* name = XGetAtomName(connection_->display, atom);
        if (!name)
            continue;
        const std::string target(name);
        XFree(name);
        auto type = typeOfTarget(target);
        if (!type)
            continue;
        bool listed = false;
        // The first target of a type wins. An owner listing UTF8_STRING and then
        // text/plain;charset=utf-8 yields one string type, read through UTF8_STRING.
        for (const auto& entry : offered)
            listed = listed || entry.first == *type;
        if (!listed)
            offered.emplace_back(*type, target);
    }
    return offered;
}

std::optional<std::vector<NSPasteboardType>> NSPasteboard::types() {
    std::lock_guard lock(mutex_);
    auto offered = offeredTypes();
    if (!offered)
        return std::nullopt;
    std::vector<NSPasteboardType> list;
    for (const auto& entry : *offered)
        list.push_back(entry.first);
    return list;
}

std::optional<std::vector<std::shared_ptr<NSPasteboardItem>>> NSPasteboard::pasteboardItems() {
    auto list = types();
    if (!list)
        return std::nullopt;
    std::vector<std::shared_ptr<NSPasteboardItem>> items;
    // All types go into a single item, since a selection has one set of contents; an empty list
    // gives no item. shared_from_this needs the pasteboard to be held by a shared_ptr, as withName
    // makes it.
    if (!list->empty())
        items.push_back(std::make_shared<NSPasteboardItem>(shared_from_this(), std::move(*list)));
    return items;
}

std::optional<Data> NSPasteboard::data(const NSPasteboardType& type) {
    std::lock_guard lock(mutex_);
    // The owner is asked anew on each read, as it may have changed. A non-empty list also means
    // the connection is still open, which convert() needs.
    auto offered = offeredTypes();
    if (!offered)
        return std::nullopt;
    for (const auto& [t, target] : *offered)
        if (t == type) {
            auto bytes = convert(target, false);
            if (!bytes)
                return std::nullopt;
            return Data(std::move(*bytes));
        }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> NSPasteboard::convert(const std::string& target,
                                                               bool onlyWithAnOwner) {
    std::optional<std::vector<std::uint8_t>> bytes;
    {
        // The guard's scope ends before the connection can be reset below, because its destructor
        // still uses the display.
        XErrorGuard guard(connection_->display);
        // Without an owner there is nothing to convert, so no request is sent. data() passes false
        // because offeredTypes has just made this check.
        if (onlyWithAnOwner &&
            XGetSelectionOwner(connection_->display, connection_->selection) == None)
            return std::nullopt;
        bytes = connection_->convert(target, limits_);
    }
    // The next read opens a connection of its own (see Connection::abandoned).
    if (connection_->abandoned)
        connection_.reset();
    return bytes;
}

NSPasteboard::TransferLimits NSPasteboard::transferLimits() {
    std::lock_guard lock(mutex_);
    return limits_;
}

void NSPasteboard::setTransferLimits(TransferLimits limits) {
    // data() and types() hold the mutex for their whole transfer, so this waits for a running read
    // and the limits cannot change in the middle of one.
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

// Gives nullopt for a type that is neither text nor a URL, without contacting the owner, and for
// bytes that are not valid UTF-8. It takes no lock itself, as data() does.
std::optional<std::string> NSPasteboard::string(const NSPasteboardType& type) {
    if (!hasTextForm(type))
        return std::nullopt;
    auto bytes = data(type);
    if (!bytes || !isUtf8(*bytes))
        return std::nullopt;
    return text(*bytes);
}

// The result is the text wrapped as a single string value; it is not parsed as a property list.
std::optional<PropertyListValue> NSPasteboard::propertyList(const NSPasteboardType& type) {
    auto s = string(type);
    if (!s)
        return std::nullopt;
    return PropertyListValue(*s);
}

// Objects follow the order of classes, and each class is read on its own: text with a URL scheme
// gives both a URL and a string when both classes are asked for. The types are listed once, but
// each string() asks the owner again, so a type that has gone since then adds nothing.
std::optional<std::vector<NSPasteboardObject>>
NSPasteboard::readObjects(const std::vector<NSPasteboardReadingClass>& classes) {
    auto list = types();
    if (!list)
        return std::nullopt;
    std::vector<NSPasteboardObject> objects;
    auto offers = [&](const NSPasteboardType& t) {
        for (const auto& x : *list)
            if (x == t)
                return true;
        return false;
    };
    for (auto cls : classes) {
        if (cls == NSPasteboardReadingClass::url) {
            if (offers(NSPasteboardTypeFileURL)) {
                if (auto uris = string(NSPasteboardTypeFileURL)) {
                    std::size_t start = 0;
                    // For "a\r\nb", of size 4, the first pass ends at 2 and gives "a" once the
                    // carriage return is dropped; the second runs from 3 to 4 and gives "b"; start
                    // is then 5 and the loop ends.
                    while (start <= uris->size()) {
                        auto end = uris->find('\n', start);
                        if (end == std::string::npos)
                            end = uris->size();
                        std::string line = uris->substr(start, end - start);
                        if (!line.empty() && line.back() == '\r')
                            line.pop_back();
                        // Lines beginning with # are comments in the text/uri-list format.
                        if (!line.empty() && line[0] != '#')
                            if (auto url = URL::fromString(line))
                                objects.emplace_back(*url);
                        start = end + 1;
                    }
                }
            } else if (offers(NSPasteboardTypeString)) {
                if (auto s = string(NSPasteboardTypeString))
                    if (auto url = URL::fromString(*s); url && url->scheme())
                        objects.emplace_back(*url);
            }
        } else if (offers(NSPasteboardTypeString)) {
            if (auto s = string(NSPasteboardTypeString))
                objects.emplace_back(*s);
        }
    }
    return objects;
}

// An item keeps no contents. The read goes back to the pasteboard, so after a change of owner it
// answers from the new contents, not those present when the item was made.
std::optional<Data> NSPasteboardItem::data(const NSPasteboardType& type) const {
    return pasteboard_->data(type);
}

std::optional<std::string> NSPasteboardItem::string(const NSPasteboardType& type) const {
    return pasteboard_->string(type);
}

std::optional<PropertyListValue>
NSPasteboardItem::propertyList(const NSPasteboardType& type) const {
    return pasteboard_->propertyList(type);
}

std::string NSPasteboardItem::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<NSPasteboardItem: ") + address + ">";
}

} // namespace plat
