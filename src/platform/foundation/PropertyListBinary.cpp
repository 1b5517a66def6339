#include "platform/foundation/PropertyListBinary.hpp"

#include "platform/foundation/PropertyListXml.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace plat::property_list {

using Error = PropertyListSerialization::Error;
using Value = PropertyListValue;

namespace {

constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;

// An object's kind, the high half of its first byte.
constexpr unsigned simpleKind = 0x0; // false 0x08, true 0x09
constexpr unsigned integerKind = 0x1;
constexpr unsigned realKind = 0x2;
constexpr unsigned dateKind = 0x3;
constexpr unsigned dataKind = 0x4;
constexpr unsigned asciiKind = 0x5;
constexpr unsigned utf16Kind = 0x6;
constexpr unsigned uidKind = 0x8;
constexpr unsigned arrayKind = 0xA;
constexpr unsigned setKind = 0xC;
constexpr unsigned dictionaryKind = 0xD;

std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The decimal text of a 128-bit two's-complement integer, for the log.
std::string decimalText(std::uint64_t high, std::uint64_t low) {
    const bool negative = high >> 63;
    if (negative) {
        low = ~low + 1;
        high = ~high + (low == 0 ? 1 : 0);
    }
    std::uint32_t limbs[4] = {
        static_cast<std::uint32_t>(high >> 32), static_cast<std::uint32_t>(high),
        static_cast<std::uint32_t>(low >> 32), static_cast<std::uint32_t>(low)};
    std::string digits;
    while (
        std::any_of(std::begin(limbs), std::end(limbs), [](std::uint32_t l) { return l != 0; })) {
        std::uint64_t remainder = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t current = (remainder << 32) | limb;
            limb = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits.push_back(static_cast<char>('0' + remainder));
    }
    if (digits.empty())
        digits = "0";
    if (negative)
        digits.push_back('-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// MARK: - Reading

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> file)
        : bytes_(file.data())
        , size_(file.size()) {}

    Value read() {
        readTrailer();
        const Object top = objectAt(top_);
        if (!isContainer(top))
            return scalar(top);
        // Containers open on a stack of our own, so a deep file costs no native stack. An object
        // several containers share is read again at each place, since the tree holds a copy at
        // each; the charges below bound what that may cost.
        std::vector<Open> open;
        openContainer(open, top_, top);
        while (true) {
            Open& frame = open.back();
            if (frame.next == frame.count) {
                Value finished = frame.isDictionary ? Value(std::move(frame.entries))
                                                    : Value(std::move(frame.items));
                onPath_[frame.object] = false;
                open.pop_back();
                if (open.empty())
                    return finished;
                add(open.back(), std::move(finished));
                continue;
            }
            const std::uint64_t entry = frame.next++;
            if (frame.isDictionary)
                frame.key = key(reference(frame, entry));
            const std::uint64_t child =
                reference(frame, frame.isDictionary ? frame.count + entry : entry);
            const Object object = objectAt(child);
            if (!isContainer(object)) {
                add(frame, scalar(object));
                continue;
            }
            if (onPath_[child])
                throw Error("The binary property list refers to itself.");
            openContainer(open, child, object);
        }
    }

private:
    struct Object {
        std::uint8_t marker = 0;
        std::uint64_t count = 0; // the marker's low half, or the count that follows it
        std::uint64_t start = 0; // where the contents start
        unsigned kind() const { return marker >> 4; }
    };
    struct Open {
        std::uint64_t object = 0;
        std::uint64_t references = 0; // where the references start
        std::uint64_t count = 0;      // elements, or entries of a dictionary
        std::uint64_t next = 0;
        bool isDictionary = false;
        Value::Array items;
        Value::Dictionary entries;
        std::string key; // of the entry being read
    };

    void readTrailer() {
        if (size_ < headerSize || std::memcmp(bytes_, "bplist00", headerSize) != 0)
            throw Error("The data is not a binary property list.");
        if (size_ < headerSize + trailerSize)
            throw Error("The binary property list is truncated.");
        const std::uint8_t* trailer = bytes_ + size_ - trailerSize;
        offsetSize_ = trailer[6];
        referenceSize_ = trailer[7];
        count_ = bigEndian(trailer + 8, 8);
        top_ = bigEndian(trailer + 16, 8);
        table_ = bigEndian(trailer + 24, 8);
        if (offsetSize_ == 0 || offsetSize_ > 8 || referenceSize_ == 0 || referenceSize_ > 8 ||
            count_ == 0 || top_ >= count_ || table_ < headerSize || table_ >= size_ - trailerSize ||
            count_ > (size_ - trailerSize - table_) / offsetSize_)
            throw Error("The binary property list has a damaged trailer.");
        onPath_.assign(count_, false);
        // What the tree read may hold beyond what the file spells out once: a tree no larger than
        // the file is always read, sharing may add this much.
        valuesLeft_ = size_ + (std::uint64_t{1} << 20);
        bytesLeft_ = 2 * static_cast<std::uint64_t>(size_) + (std::uint64_t{1} << 26);
    }

    Object objectAt(std::uint64_t index) const {
        const std::uint64_t offset = bigEndian(bytes_ + table_ + index * offsetSize_, offsetSize_);
        if (offset < headerSize || offset >= table_)
            throw Error("The binary property list has a damaged offset.");
        const std::uint8_t marker = bytes_[offset];
        Object object{marker, std::uint64_t{marker} & 0x0F, offset + 1};
        const unsigned kind = object.kind();
        const bool counted = kind == dataKind || kind == asciiKind || kind == utf16Kind ||
                             kind == arrayKind || kind == setKind || kind == dictionaryKind;
        if (counted && object.count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            const std::uint64_t at = object.start;
            if (at >= table_ || (bytes_[at] >> 4) != integerKind || (bytes_[at] & 0x0F) > 3)
                throw Error("The binary property list has a damaged count.");
            const std::size_t width = std::size_t{1} << (bytes_[at] & 0x0F);
            if (width > table_ - at - 1)
                throw Error("The binary property list has a damaged count.");
            object.count = bigEndian(bytes_ + at + 1, width);
            object.start = at + 1 + width;
        }
        return object;
    }

    static bool isContainer(const Object& object) {
        return object.kind() == arrayKind || object.kind() == setKind ||
               object.kind() == dictionaryKind;
    }

    // The object's contents of `length` bytes, which must end before the offset table.
    const std::uint8_t* contents(const Object& object, std::uint64_t length) const {
        if (length > table_ - object.start)
            throw Error("The binary property list is damaged.");
        return bytes_ + object.start;
    }

    std::uint64_t reference(const Open& frame, std::uint64_t i) const {
        const std::uint64_t value =
            bigEndian(bytes_ + frame.references + i * referenceSize_, referenceSize_);
        if (value >= count_)
            throw Error("The binary property list has a damaged reference.");
        return value;
    }

    void chargeValues(std::uint64_t count) {
        if (count > valuesLeft_)
            throw Error("The binary property list shares its containers too often to be read.");
        valuesLeft_ -= count;
    }

    void chargeBytes(std::uint64_t count) {
        if (count > bytesLeft_)
            throw Error("The binary property list shares its texts and data too often to be read.");
        bytesLeft_ -= count;
    }

    // A set is read as an array, and counts toward the nesting limit as one.
    void openContainer(std::vector<Open>& open, std::uint64_t index, const Object& object) {
        if (open.size() >= static_cast<std::size_t>(PropertyListSerialization::maximumDepth))
            throw Error("The property list is nested too deeply.");
        const bool isDictionary = object.kind() == dictionaryKind;
        const std::uint64_t perEntry = isDictionary ? 2 : 1;
        if (object.count > (table_ - object.start) / referenceSize_ / perEntry)
            throw Error("The binary property list has a damaged container.");
        chargeValues(object.count * perEntry);
        Open frame;
        frame.object = index;
        frame.references = object.start;
        frame.count = object.count;
        frame.isDictionary = isDictionary;
        // Room for what the count promises only up to a point: its references are checked
        // one by one as they are read.
        if (!isDictionary)
            frame.items.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(object.count, 1 << 16)));
        onPath_[index] = true;
        open.push_back(std::move(frame));
    }

    static void add(Open& frame, Value value) {
        if (!frame.isDictionary) {
            frame.items.push_back(std::move(value));
            return;
        }
        // Keys mostly come in order, so the end is the place to look first. As other readers
        // do, a key given twice keeps its last value.
        frame.entries.insert_or_assign(frame.entries.end(), std::move(frame.key), std::move(value));
    }

    std::string key(std::uint64_t index) {
        const Object object = objectAt(index);
        if (object.kind() != asciiKind && object.kind() != utf16Kind)
            throw Error("The binary property list has a key that is not a string.");
        return text(object);
    }

    std::string text(const Object& object) {
        if (object.kind() == asciiKind) {
            const std::uint8_t* at = contents(object, object.count);
            chargeBytes(object.count);
            std::string text(reinterpret_cast<const char*>(at),
                             static_cast<std::size_t>(object.count));
            // Earlier writers put UTF-8 here; the writer cannot encode other text.
            if (!unicode::isValidUtf8(text))
                throw Error("The property list has a text that is not UTF-8.");
            return text;
        }
        if (object.count > (table_ - object.start) / 2)
            throw Error("The binary property list is damaged.");
        const std::uint8_t* at = contents(object, object.count * 2);
        chargeBytes(object.count * 3); // the most its UTF-8 can take
        auto text = unicode::decodeUtf16(
            std::span<const std::uint8_t>(at, static_cast<std::size_t>(object.count * 2)), true);
        if (!text)
            throw Error("The binary property list has a text that is not UTF-16.");
        return std::move(*text);
    }

    // 16 bytes are a signed 128-bit value; one beyond INT64_MIN to UINT64_MAX is read as the
    // nearest end, as in XML.
    static Value wideInteger(std::uint64_t high, std::uint64_t low) {
        if (high == 0)
            return Value(Value::Integer{low, low > static_cast<std::uint64_t>(INT64_MAX)});
        if (high == std::numeric_limits<std::uint64_t>::max() && (low >> 63) != 0)
            return Value(Value::Integer{low, false});
        const bool negative = high >> 63;
        const Value::Integer kept = negative ? Value::Integer{std::uint64_t{1} << 63, false}
                                             : Value::Integer{~std::uint64_t{0}, true};
        propertyListLog().error(
            "The integer %{public}s lies beyond the 64-bit range; it is read as %{public}s.",
            decimalText(high, low),
            negative ? std::to_string(std::numeric_limits<std::int64_t>::min())
                     : std::to_string(kept.bits));
        return Value(kept);
    }

    Value scalar(const Object& object) {
        const std::uint8_t marker = object.marker;
        const unsigned low = marker & 0x0Fu;
        switch (object.kind()) {
        case simpleKind:
            // Null (0x00) and fill (0x0F) are no value of ours.
            if (marker == 0x08 || marker == 0x09)
                return Value(marker == 0x09);
            break;
        case integerKind: {
            if (low > 4)
                break;
            const std::size_t width = std::size_t{1} << low;
            const std::uint8_t* at = contents(object, width);
            if (width == 16)
                return wideInteger(bigEndian(at, 8), bigEndian(at + 8, 8));
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed: the bits as they stand.
            return Value(Value::Integer{bigEndian(at, width), false});
        }
        case realKind: {
            double value = 0;
            if (marker == 0x22)
                value = static_cast<double>(std::bit_cast<float>(
                    static_cast<std::uint32_t>(bigEndian(contents(object, 4), 4))));
            else if (marker == 0x23)
                value = std::bit_cast<double>(bigEndian(contents(object, 8), 8));
            else
                break;
            return Value(Value::Real{value, realKindOfStoredValue(value)});
        }
        case dateKind:
            if (marker != 0x33)
                break;
            return Value(Date{
                withinDateRange(std::bit_cast<double>(bigEndian(contents(object, 8), 8)), "read")});
        case dataKind: {
            const std::uint8_t* at = contents(object, object.count);
            chargeBytes(object.count);
            return Value(Data(at, static_cast<std::size_t>(object.count)));
        }
        case asciiKind:
        case utf16Kind:
            return Value(text(object));
        case uidKind: {
            // Read as the unsigned integer it holds; other readers refuse one past 64 bits.
            const std::size_t width = low + 1;
            const std::uint8_t* at = contents(object, width);
            const std::size_t beyond = width > 8 ? width - 8 : 0;
            if (std::any_of(at, at + beyond, [](std::uint8_t b) { return b != 0; }))
                throw Error("The binary property list has a UID beyond 64 bits.");
            const std::uint64_t value = bigEndian(at + beyond, width - beyond);
            return Value(Value::Integer{value, value > static_cast<std::uint64_t>(INT64_MAX)});
        }
        default:
            break;
        }
        throw Error("The binary property list is damaged.");
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t table_ = 0;
    std::vector<bool> onPath_; // containers open around the one being read
    std::uint64_t valuesLeft_ = 0;
    std::uint64_t bytesLeft_ = 0;
};

// MARK: - Writing

// The bytes an unsigned number needs: 1, 2, 4 or 8.
std::size_t widthFor(std::uint64_t largest) {
    if (largest <= 0xFF)
        return 1;
    if (largest <= 0xFFFF)
        return 2;
    if (largest <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// Objects are numbered in the order they are written, breadth first: the top object is 0 and a
// container's elements get the next free numbers when it is written, so the reference sizes
// are known from the count alone and no object waits for another.
class Writer {
public:
    Data write(const Value& root) {
        const std::uint64_t objects = objectCount(root);
        referenceSize_ = widthFor(objects - 1);
        pending_.reserve(static_cast<std::size_t>(objects));
        offsets_.reserve(static_cast<std::size_t>(objects));
        out_.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        pending_.push_back({&root, nullptr});
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            offsets_.push_back(out_.size());
            const Pending next = pending_[i];
            if (next.key)
                writeText(*next.key);
            else
                writeValue(*next.value);
        }
        const std::uint64_t table = out_.size();
        const std::size_t offsetSize = widthFor(offsets_.back());
        for (const std::uint64_t offset : offsets_)
            append(offset, offsetSize);
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<std::uint8_t>(offsetSize));
        out_.push_back(static_cast<std::uint8_t>(referenceSize_));
        append(objects, 8);
        append(0, 8); // the top object
        append(table, 8);
        return Data(std::move(out_));
    }

private:
    struct Pending {
        const Value* value;     // null for a key
        const std::string* key; // null for a value
    };

    // Every value and key is one object; refuses what is nested too deeply before writing.
    static std::uint64_t objectCount(const Value& root) {
        std::uint64_t count = 0;
        std::vector<std::pair<const Value*, int>> unseen{{&root, 0}}; // with its containers
        while (!unseen.empty()) {
            const auto [value, containers] = unseen.back();
            unseen.pop_back();
            ++count;
            const auto* array = value->array();
            const auto* dictionary = value->dictionary();
            if (!array && !dictionary)
                continue;
            if (containers + 1 > PropertyListSerialization::maximumDepth)
                throw Error("The property list is nested too deeply.");
            if (array) {
                for (const Value& item : *array)
                    unseen.push_back({&item, containers + 1});
            } else {
                count += dictionary->size();
                for (const auto& [key, item] : *dictionary)
                    unseen.push_back({&item, containers + 1});
            }
        }
        return count;
    }

    void append(std::uint64_t value, std::size_t width) {
        for (std::size_t i = width; i-- > 0;)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    void writeMarker(unsigned kind, std::uint64_t count) {
        if (count < 15) {
            out_.push_back(static_cast<std::uint8_t>(kind << 4 | count));
            return;
        }
        out_.push_back(static_cast<std::uint8_t>(kind << 4 | 0x0F));
        const std::size_t width = widthFor(count);
        out_.push_back(static_cast<std::uint8_t>(integerKind << 4 | std::countr_zero(width)));
        append(count, width);
    }

    void refer(const Value* value, const std::string* key) {
        append(pending_.size(), referenceSize_);
        pending_.push_back({value, key});
    }

    // ASCII as it stands, anything else as big-endian UTF-16.
    void writeText(const std::string& text) {
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            writeMarker(asciiKind, text.size());
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        if (!unicode::isValidUtf8(text))
            throw Error("The property list has a text that is not UTF-8.");
        const std::vector<std::uint8_t> utf16 = unicode::encodeUtf16(text, true);
        writeMarker(utf16Kind, utf16.size() / 2);
        out_.insert(out_.end(), utf16.begin(), utf16.end());
    }

    void writeValue(const Value& value) {
        switch (value.kind()) {
        case Value::Kind::boolean:
            out_.push_back(*value.booleanValue() ? 0x09 : 0x08);
            return;
        case Value::Kind::integer: {
            const auto integer = *value.integer();
            if (integer.isUnsigned) {
                // In 16 bytes, so that it reads back as the unsigned value it is.
                out_.push_back(0x14);
                append(0, 8);
                append(integer.bits, 8);
                return;
            }
            // A negative value takes 8 bytes: the shorter forms are unsigned.
            const std::size_t width =
                static_cast<std::int64_t>(integer.bits) < 0 ? 8 : widthFor(integer.bits);
            out_.push_back(static_cast<std::uint8_t>(integerKind << 4 | std::countr_zero(width)));
            append(integer.bits, width);
            return;
        }
        case Value::Kind::real:
            out_.push_back(0x23);
            append(std::bit_cast<std::uint64_t>(value.real()->value), 8);
            return;
        case Value::Kind::string:
            writeText(*value.string());
            return;
        case Value::Kind::data: {
            const Data& data = *value.data();
            writeMarker(dataKind, data.size());
            out_.insert(out_.end(), data.begin(), data.end());
            return;
        }
        case Value::Kind::date:
            out_.push_back(0x33);
            append(std::bit_cast<std::uint64_t>(
                       withinDateRange(value.date()->timeIntervalSinceReferenceDate, "written")),
                   8);
            return;
        case Value::Kind::array:
            writeMarker(arrayKind, value.array()->size());
            for (const Value& item : *value.array())
                refer(&item, nullptr);
            return;
        case Value::Kind::dictionary: {
            const auto& dictionary = *value.dictionary();
            writeMarker(dictionaryKind, dictionary.size());
            for (const auto& entry : dictionary)
                refer(nullptr, &entry.first);
            for (const auto& entry : dictionary)
                refer(&entry.second, nullptr);
            return;
        }
        }
    }

    std::vector<std::uint8_t> out_;
    std::vector<std::uint64_t> offsets_;
    std::vector<Pending> pending_;
    std::size_t referenceSize_ = 1;
};

} // namespace

PropertyListValue readBinary(std::span<const std::uint8_t> file) {
    return Reader(file).read();
}

Data writeBinary(const PropertyListValue& value) {
    return Writer().write(value);
}

} // namespace plat::property_list
