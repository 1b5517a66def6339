/*
 * Turns JSON text into an object tree and back. Reading checks size, emptiness, NUL bytes and the
 * first character, then lets the nlohmann SAX parser drive TreeBuilder, which keeps a stack of
 * open containers and records why it stopped; jsonObject turns that record into an NSError with a
 * byte offset. Writing walks the tree recursively through Writer, which appends to one string and
 * throws at the first value JSON cannot hold, so no partial text is returned. Both directions
 * enforce the same depth limit.
 */
#include "platform/foundation/JSONSerialization.hpp"

#include "platform/runtime/CLocale.hpp"
#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/JSONText.hpp"
#include "platform/runtime/Unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace plat {

namespace {

// Changing one of the two limits alone stops the build here; they must change together.
static_assert(static_cast<std::size_t>(JSONSerialization::maximumDepth) == kJSONMaximumDepth,
              "one depth limit for every JSON reader");

constexpr std::int64_t readErrorCode = 3840;
constexpr std::int64_t writeErrorCode = 3852;

// The offset counts from the first byte of the data, a byte-order mark included. It is also stored
// under its own key, so a caller need not parse the description.
[[noreturn]] void throwReadError(std::string reason, std::size_t offset) {
    throw NSError(NSCocoaErrorDomain, readErrorCode,
                  {{NSLocalizedDescriptionKey, "The data isn’t valid JSON at byte offset " +
                                                   std::to_string(offset) + ": " + reason + "."},
                   {"NSJSONSerializationErrorIndex", std::to_string(offset)}});
}

[[noreturn]] void throwWriteError(const std::string& reason) {
    throw NSError(NSCocoaErrorDomain, writeErrorCode, {{NSLocalizedDescriptionKey, reason}});
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The offset of the bracket that opens a container at the given depth (1 for the top), in
// text that is valid JSON up to there.
std::size_t offsetOfOpeningAtDepth(std::string_view text, int depth) {
    // Brackets inside strings are not counted: in ["[",{ the search for depth 2 passes the bracket
    // at offset 2 and returns 5, the offset of the brace.
    int level = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the byte after a backslash keeps an escaped quote from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++level == depth)
                return i;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." without
// the library's prefixes.
std::string reasonOf(const std::string& what) {
    // The view only narrows over the caller's string; the copy made at the end is what may outlive
    // it.
    std::string_view reason = what;
    if (reason.starts_with('[')) {
        if (const auto end = reason.find("] "); end != std::string_view::npos)
            reason.remove_prefix(end + 2);
    }
    // Only syntax errors carry a position prefix. Other messages, such as a number overflow, lose
    // just the bracketed part, so a colon in their text is kept.
    if (reason.starts_with("parse error")) {
        if (const auto colon = reason.find(": "); colon != std::string_view::npos)
            reason.remove_prefix(colon + 2);
    }
    return std::string(reason);
}

// Builds the object tree while the parser reads; refuses to go deeper than the limit, so a
// damaged file cannot build (or later walk) an absurdly deep tree.
class TreeBuilder {
public:
    using Json = nlohmann::json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Each callback's result tells the parser whether to go on; false ends the parse at once.
    bool null() { return add(AnyObject(NSNull{})); }
    bool boolean(bool value) { return add(AnyObject(value)); }
    bool number_integer(number_integer_t value) { return add(AnyObject(NSNumber(value))); }
    // The parser reports integers without a minus sign here and negative ones through
    // number_integer.
    bool number_unsigned(number_unsigned_t value) {
        return add(AnyObject(NSNumber(static_cast<std::uint64_t>(value))));
    }
    bool number_float(number_float_t value, const string_t&) {
        return add(AnyObject(NSNumber(static_cast<double>(value))));
    }
    // Copied rather than moved: the copy is exactly as long as the text, and the parser keeps
    // its buffer for the next one.
    bool string(string_t& value) { return add(AnyObject(std::string(value))); }
    // JSON text has no binary values, so this only completes the interface the parser requires.
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return open(false); }
    // The name waits in the object's frame until its value is complete. A nested container gets a
    // frame of its own, so the outer name survives until that container closes.
    bool key(string_t& key) {
        frames_.back().key = key;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(true); }
    bool end_array() { return close(); }

    // position counts the bytes read: the offending byte is the last of them, except for a
    // number out of range, which is named by the start of its token (read last).
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) {
        failure_ = reasonOf(e.what());
        // For [1e999] the parser has read 6 bytes when it rejects the 5-byte token, which gives
        // offset 1; an ordinary bad byte at offset 3 is reported as position 4. The comparison
        // below keeps the unsigned subtraction from wrapping.
        const std::size_t back =
            dynamic_cast<const nlohmann::detail::out_of_range*>(&e) ? lastToken.size() : 1;
        failureOffset_ = position >= back ? position - back : 0;
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::optional<std::string>& failure() const { return failure_; }
    std::size_t failureOffset() const { return failureOffset_; }
    // Moves the tree out, so call it once, after a parse that neither failed nor went too deep.
    AnyObject takeRoot() { return std::move(root_); }

private:
    // One container still being read. An array fills elements; an object fills dictionary and uses
    // key for the member whose value comes next.
    struct Frame {
        bool isArray = false;
        std::vector<std::optional<AnyObject>> elements;
        NSDictionary dictionary;
        std::string key;
    };

    bool open(bool isArray) {
        // Checked before the frame is added: with 512 containers open, the 513th is refused.
        // Stopping this way produces no parse_error call, hence the separate flag.
        if (frames_.size() >= static_cast<std::size_t>(JSONSerialization::maximumDepth)) {
            tooDeep_ = true;
            return false;
        }
        frames_.emplace_back();
        frames_.back().isArray = isArray;
        return true;
    }

    bool close() {
        // The frame is taken off the stack before add runs, so that the finished container lands
        // in its parent, or becomes the root when none is left.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frame.isArray)
            return add(AnyObject(NSArray(std::move(frame.elements))));
        return add(AnyObject(std::move(frame.dictionary)));
    }

    bool add(AnyObject value) {
        // With no container open the value is the whole document.
        if (frames_.empty())
            root_ = std::move(value);
        else if (Frame& top = frames_.back(); top.isArray)
            top.elements.emplace_back(std::move(value));
        else
            top.dictionary.set(top.key, std::move(value));
        return true;
    }

    std::vector<Frame> frames_;
    AnyObject root_;
    bool tooDeep_ = false;
    std::optional<std::string> failure_;
    std::size_t failureOffset_ = 0;
};

// Holds the layout choices and the text written so far for a single run. The methods call each
// other recursively, and an exception abandons the whole text.
struct Writer {
    bool pretty;
    bool sorted;
    bool escapeSlashes;
    std::string out;

    void newline(int depth) {
        out += '\n';
        // Two spaces per level: depth 2 indents by four.
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    // Writes keys and string values alike; refusal is the error message that tells the two apart.
    void appendText(std::string_view text, const char* refusal) {
        // JSON is UTF-8 text: other bytes would make a file no reader takes.
        if (!unicode::isValidUtf8(text))
            throwWriteError(refusal);
        out += '"';
        out += jsonEscaped(text, escapeSlashes);
        out += '"';
    }

    void writeElement(const std::optional<AnyObject>& element, int depth) {
        // An absent element is an error, unlike a null object, which is written as null.
        if (!element)
            throwWriteError("Invalid value in JSON write (nil).");
        write(*element, depth);
    }

    // depth: the number of containers around the object.
    void write(const AnyObject& object, int depth) {
        // The top container has depth 0, so containers at depths 0 to 511 make the 512 allowed
        // levels. Scalars at depth 512 pass, being contents of the innermost allowed container.
        if (depth >= JSONSerialization::maximumDepth &&
            (object.array() || object.dictionary() || object.anyKeyDictionary()))
            throwWriteError("Invalid JSON write: nesting deeper than " +
                            std::to_string(JSONSerialization::maximumDepth) + " levels.");
        if (const auto* number = object.number()) {
            // Booleans are numbers too, so they must be picked out before the numeric text is
            // appended.
            if (number->isBoolean()) {
                out += number->boolValue() ? "true" : "false";
                return;
            }
            // JSON has no notation for NaN or the infinities, and only floating values can hold
            // them.
            if (number->isFloating()) {
                const double value = number->doubleValue();
                if (std::isnan(value))
                    throwWriteError("Invalid number value (NaN) in JSON write.");
                if (std::isinf(value))
                    throwWriteError("Invalid number value (infinite) in JSON write.");
            }
            number->appendStringValue(out);
        } else if (const auto* text = object.string()) {
            appendText(*text, "Invalid string (not UTF-8) in JSON write.");
        } else if (object.isNull()) {
            out += "null";
        } else if (const auto* array = object.array()) {
            writeArray(*array, depth);
        } else if (const auto* dictionary = object.dictionary()) {
            writeDictionary(*dictionary, depth);
        } else if (const auto* keyed = object.anyKeyDictionary()) {
            // Goes through the text-keyed form so that order and layout match those of an ordinary
            // dictionary.
            const auto textKeyed = keyed->textKeyed();
            if (!textKeyed)
                throwWriteError("Invalid (non-string) key in JSON dictionary.");
            writeDictionary(*textKeyed, depth);
        } else {
            throwWriteError("Invalid type in JSON write (" + objectTypeName(object) + ").");
        }
    }

    void writeArray(const NSArray& array, int depth) {
        // Returning early keeps an empty array as [] in pretty output too, instead of splitting
        // the brackets over two lines.
        if (array.isEmpty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < array.count(); ++i) {
            // The comma goes before each element but the first, so none trails. Elements are
            // indented one level deeper than the closing bracket.
            if (i > 0)
                out += ',';
            if (pretty)
                newline(depth + 1);
            writeElement(array[i], depth + 1);
        }
        if (pretty)
            newline(depth);
        out += ']';
    }

    void writeDictionary(const NSDictionary& dictionary, int depth) {
        if (dictionary.isEmpty()) {
            out += "{}";
            return;
        }
        // Pointers are ordered instead of the entries, which spares copying whole subtrees; they
        // hold because the dictionary does not change during the write.
        std::vector<const NSDictionary::Entry*> members;
        members.reserve(dictionary.count());
        for (const auto& entry : dictionary)
            members.push_back(&entry);
        // Otherwise members keep the dictionary's own order. "Z" (0x5A) sorts before "a" (0x61).
        if (sorted)
            // Byte order of UTF-8 is code point order.
            std::stable_sort(members.begin(), members.end(),
                             [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        bool first = true;
        for (const auto* member : members) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                newline(depth + 1);
            appendText(member->first, "Invalid (non-UTF-8) key in JSON dictionary.");
            out += pretty ? " : " : ":";
            writeElement(member->second, depth + 1);
        }
        if (pretty)
            newline(depth);
        out += '}';
    }
};

} // namespace

AnyObject JSONSerialization::jsonObject(const Data& data, ReadingOptions options) {
    std::string_view text = data.asStringView();
    // Comes first, so that oversized input is refused before any byte is scanned. The shift turns
    // 256 << 20 bytes back into 256 for the message.
    if (text.size() > maximumLength)
        throwReadError("the text is longer than " + std::to_string(maximumLength >> 20) + " MiB",
                       maximumLength);
    // start serves only the checks here. The parser gets the whole text and skips the mark itself,
    // so its positions still count from the first byte.
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size() && isJsonSpace(text[start]))
        ++start;
    // Must precede the look at text[start] below, which would otherwise read past the end.
    if (start == text.size())
        throwReadError("the text is empty", start);
    // The parser would end the text at a NUL and take what follows for nothing.
    if (auto nul = jsonNulByteError(text))
        throwReadError(nul->reason, nul->offset);
    if (!contains(options, ReadingOptions::fragmentsAllowed) && text[start] != '[' &&
        text[start] != '{')
        throwReadError("the text does not start with an array or an object and fragments are "
                       "not allowed",
                       start);

    TreeBuilder builder;
    {
        // The library reads numbers with strtod.
        const ScopedCLocale inC;
        // The return value is not needed, since the builder records both ways of stopping. The
        // enclosing braces restore the previous locale before any error is composed.
        nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    }
    // The builder keeps no position for this case, so the text is scanned again for the bracket
    // that opens level 513.
    if (builder.tooDeep())
        throwReadError("nesting deeper than " + std::to_string(maximumDepth) + " levels",
                       offsetOfOpeningAtDepth(text, maximumDepth + 1));
    if (builder.failure())
        throwReadError(*builder.failure(), builder.failureOffset());
    return builder.takeRoot();
}

Data JSONSerialization::data(const AnyObject& object, WritingOptions options) {
    if (!contains(options, WritingOptions::fragmentsAllowed) && !object.array() &&
        !object.dictionary() && !object.anyKeyDictionary())
        throwWriteError("Invalid top-level type in JSON write (" + objectTypeName(object) + ").");
    // Slashes are escaped by default, so this option is passed inverted.
    Writer writer{contains(options, WritingOptions::prettyPrinted),
                  contains(options, WritingOptions::sortedKeys),
                  !contains(options, WritingOptions::withoutEscapingSlashes),
                  {}};
    writer.write(object, 0);
    return Data::fromString(writer.out);
}

} // namespace plat
