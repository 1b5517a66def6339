#pragma once
// JSON text to the platform's object tree and back.
//
// Reading (UTF-8 text; a leading byte-order mark is skipped):
// - true and false become Boolean numbers; an integer is a signed 64-bit number when it fits,
//   else an unsigned one, else a double; every other number is a double.
// - Dictionaries keep the text's member order; a repeated key's last value wins, in the first
//   one's place.
// - A scalar at the top needs fragmentsAllowed. mutableContainers and mutableLeaves change
//   nothing: every container read is a value its owner may change.
// - Failures throw NSError (NSCocoaErrorDomain, code 3840) whose description names the byte
//   offset: malformed text, trailing garbage, invalid UTF-8, lone surrogate escapes, control
//   characters inside strings, a NUL byte anywhere, a number beyond the range of a double,
//   nesting deeper than maximumDepth (the limit every JSON reader of the program shares), and
//   input longer than maximumLength. Nothing deeper than the limit is built.
//
// Writing takes arrays, text-keyed dictionaries, texts, finite numbers and null objects, with an
// array or a dictionary at the top unless fragmentsAllowed; anything else (a foreign object, an
// absent element, NaN or an infinity, a text or a key that is not UTF-8, a dictionary with a key
// that is not text, nesting deeper than maximumDepth) throws NSError (NSCocoaErrorDomain, code
// 3852). The layout is that of the
// JSON encoder: compact, or two spaces per level with " : " after keys; "/" written "\/" unless
// withoutEscapingSlashes; sortedKeys orders members by the bytes of their names (code point
// order); numbers as NSNumber.stringValue, Boolean numbers as true and false.

#include "platform/foundation/AnyObject.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/runtime/Data.hpp"

#include <cstddef>

namespace plat {

class JSONSerialization {
public:
    enum class ReadingOptions : unsigned {
        none = 0,
        mutableContainers = 1,
        mutableLeaves = 2,
        fragmentsAllowed = 4,
    };
    enum class WritingOptions : unsigned {
        none = 0,
        prettyPrinted = 1,
        sortedKeys = 2,
        fragmentsAllowed = 4,
        withoutEscapingSlashes = 8,
    };

    static constexpr int maximumDepth = 512;
    static constexpr std::size_t maximumLength = std::size_t{256} << 20;

    static AnyObject jsonObject(const Data& data, ReadingOptions options = ReadingOptions::none);
    static Data data(const AnyObject& object, WritingOptions options = WritingOptions::none);
};

constexpr JSONSerialization::ReadingOptions operator|(JSONSerialization::ReadingOptions a,
                                                      JSONSerialization::ReadingOptions b) {
    return static_cast<JSONSerialization::ReadingOptions>(static_cast<unsigned>(a) |
                                                          static_cast<unsigned>(b));
}
constexpr JSONSerialization::WritingOptions operator|(JSONSerialization::WritingOptions a,
                                                      JSONSerialization::WritingOptions b) {
    return static_cast<JSONSerialization::WritingOptions>(static_cast<unsigned>(a) |
                                                          static_cast<unsigned>(b));
}
constexpr bool contains(JSONSerialization::ReadingOptions set,
                        JSONSerialization::ReadingOptions option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}
constexpr bool contains(JSONSerialization::WritingOptions set,
                        JSONSerialization::WritingOptions option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

} // namespace plat
