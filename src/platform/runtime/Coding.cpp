/*
 * Writes values into, and reads them from, a tree of CodingValue nodes. On the encoding side a
 * container first turns its node into an object or array, and then hands out a child Encoder for
 * each key or element, which fills a new node. On the decoding side the containers walk an
 * existing tree without changing it, and the primitive reads near the end check kind and range.
 * Every child coder carries the same options and a coding path extended by its own key, which is
 * how errors name the place they arose. Bad input throws DecodingError, while opening a container
 * on a node that already holds something else ends in preconditionFailure.
 */
#include "platform/runtime/Coding.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <cmath>

namespace plat {

namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Works on a copy, so the parent's path stays as it was for the next child.
CodingPath appending(const CodingPath& path, CodingKey key) {
    CodingPath out = path;
    out.push_back(std::move(key));
    return out;
}

// The text of a number node as the messages quote it.
std::string numberText(const CodingValue& node) {
    if (auto v = std::get_if<std::int64_t>(&node.storage))
        return std::to_string(*v);
    if (auto v = std::get_if<std::uint64_t>(&node.storage))
        return std::to_string(*v);
    std::string text;
    if (auto v = std::get_if<double>(&node.storage))
        text = describe(*v);
    else if (auto f = std::get_if<float>(&node.storage))
        text = describe(*f);
    // Whole values are quoted without their fraction: "300.0" becomes "300". The size test leaves
    // a bare ".0" alone.
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

// Null is reported as valueNotFound and every other kind as typeMismatch. Callers try the kinds
// they accept first and come here when none matched.
[[noreturn]] void throwTypeMismatch(const Decoder& decoder, const std::string& typeName) {
    const CodingValue& node = decoder.node();
    if (node.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, decoder.codingPath(),
                            "Expected " + typeName + " value but found null instead.");
    throw DecodingError(DecodingError::Kind::typeMismatch, decoder.codingPath(),
                        "Expected to decode " + typeName + " but found " + node.kindDescription() +
                            " instead.");
}

[[noreturn]] void throwDoesNotFit(const Decoder& decoder, const std::string& typeName) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                        "Parsed JSON number <" + numberText(decoder.node()) + "> does not fit in " +
                            typeName + ".");
}

// A floating number node as an exact 64-bit integer, when it is whole and in range.
std::optional<double> floatingValue(const CodingValue& node) {
    // The value comes back unchecked, fractions and non-finite values included; decodeSigned and
    // decodeUnsigned test for wholeness and range themselves.
    if (auto v = std::get_if<double>(&node.storage))
        return *v;
    if (auto f = std::get_if<float>(&node.storage))
        return static_cast<double>(*f);
    return std::nullopt;
}

// Only a node that has not been written yet becomes a new object. One that is already an object is
// kept, so a second keyed container on the same encoder adds to the same members. An encoded null
// counts as written and fails the check.
CodingValue& ensureObject(CodingValue& node) {
    if (std::holds_alternative<std::monostate>(node.storage))
        node.storage = CodingValue::Object{};
    if (!node.isObject())
        preconditionFailure(
            "Attempt to push a keyed encoding container where a value was already encoded");
    return node;
}

// The same rule for arrays: a second unkeyed container on the node goes on after the elements
// already there.
CodingValue& ensureArray(CodingValue& node) {
    if (std::holds_alternative<std::monostate>(node.storage))
        node.storage = CodingValue::Array{};
    if (!node.isArray())
        preconditionFailure(
            "Attempt to push an unkeyed encoding container where a value was already encoded");
    return node;
}

} // namespace

// Index keys are put in brackets without a dot, and names are joined by dots: the keys items,
// index 2 and name give "items[2].name".
std::string describeCodingPath(const CodingPath& path) {
    std::string out;
    for (const CodingKey& key : path) {
        if (key.intValue) {
            out += "[" + std::to_string(*key.intValue) + "]";
        } else {
            if (!out.empty())
                out += ".";
            out += key.stringValue;
        }
    }
    return out;
}

// Searches in stored order, so the first of several equal names wins. The pointer refers to a node
// the object owns, and null means that there is no such member.
const CodingValue* CodingValue::member(std::string_view name) const {
    if (auto object = std::get_if<Object>(&storage))
        for (const auto& [key, value] : *object)
            if (key == name)
                return value.get();
    return nullptr;
}

std::string CodingValue::kindDescription() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The final branch takes whatever is not listed, so a new non-numeric alternative in
            // the storage needs a branch of its own, or messages will call it a number.
            if constexpr (std::same_as<V, std::monostate>)
                return "nothing";
            else if constexpr (std::same_as<V, std::nullptr_t>)
                return "null";
            else if constexpr (std::same_as<V, bool>)
                return "a boolean";
            else if constexpr (std::same_as<V, std::string>)
                return "a string";
            else if constexpr (std::same_as<V, Data>)
                return "data";
            else if constexpr (std::same_as<V, Date>)
                return "a date";
            else if constexpr (std::same_as<V, Array>)
                return "an array";
            else if constexpr (std::same_as<V, Object>)
                return "a dictionary";
            else
                return "a number";
        },
        storage);
}

std::string_view describe(DecodingError::Kind kind) {
    switch (kind) {
    case DecodingError::Kind::typeMismatch:
        return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
        return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
        return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
        return "dataCorrupted";
    }
    // Reached only by a value outside the cases above.
    return "unknown";
}

DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                             std::optional<CodingKey> key)
    : kind_(kind)
    , codingPath_(std::move(codingPath))
    , debugDescription_(std::move(debugDescription))
    , key_(std::move(key)) {
    // Reads the member, not the parameter, which has already been moved from. With the path
    // "items[0]" the message starts: typeMismatch at "items[0]": and the description follows.
    const std::string where =
        codingPath_.empty() ? "the top level" : quoted(describeCodingPath(codingPath_));
    message_ = std::string(describe(kind_)) + " at " + where + ": " + debugDescription_;
}

EncodingError::EncodingError(CodingPath codingPath, std::string debugDescription)
    : codingPath_(std::move(codingPath))
    , debugDescription_(std::move(debugDescription)) {
    const std::string where =
        codingPath_.empty() ? "the top level" : quoted(describeCodingPath(codingPath_));
    message_ = "invalidValue at " + where + ": " + debugDescription_;
}

// Encoding.

Encoder::Encoder(std::shared_ptr<CodingValue> node, CodingPath codingPath,
                 std::shared_ptr<const EncodingOptions> options)
    : node_(std::move(node))
    , codingPath_(std::move(codingPath))
    , options_(std::move(options)) {
    // Default options stand in for null, so the code below can use options() without checking.
    if (!options_)
        options_ = std::make_shared<const EncodingOptions>();
}

KeyedEncodingContainer Encoder::container() {
    ensureObject(*node_);
    return KeyedEncodingContainer(*this, true);
}

// Passes false for the key strategy: the keys of a dictionary are data and are stored exactly as
// given, whereas container() lets encodeKey rename them.
KeyedEncodingContainer Encoder::dictionaryContainer() {
    ensureObject(*node_);
    return KeyedEncodingContainer(*this, false);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer() {
    ensureArray(*node_);
    return UnkeyedEncodingContainer(*this);
}

// Leaves the node untouched until something is encoded, so it can still become an object or array
// afterwards.
SingleValueEncodingContainer Encoder::singleValueContainer() {
    return SingleValueEncodingContainer(*this);
}

// Replaces the storage with no check of what was there, as the encode functions below do too. A
// later single value therefore overwrites an earlier one, and it must not be written while a
// container on the same node is still in use, since that container expects its object or array.
void SingleValueEncodingContainer::encodeNode(CodingValue value) {
    encoder_.node()->storage = std::move(value.storage);
}

void SingleValueEncodingContainer::encodeNil() {
    encoder_.node()->storage = nullptr;
}
void SingleValueEncodingContainer::encode(bool value) {
    encoder_.node()->storage = value;
}
void SingleValueEncodingContainer::encode(std::int64_t value) {
    encoder_.node()->storage = value;
}
void SingleValueEncodingContainer::encode(std::uint64_t value) {
    encoder_.node()->storage = value;
}

void SingleValueEncodingContainer::encode(float value) {
    // Only NaN and the infinities go to the hook, which gets the encoder itself and so decides
    // what the node will hold. Without a hook they are stored like any other number.
    if (!std::isfinite(value) && encoder_.options().encodeNonConformingFloat) {
        encoder_.options().encodeNonConformingFloat(static_cast<double>(value), encoder_);
        return;
    }
    encoder_.node()->storage = value;
}

void SingleValueEncodingContainer::encode(double value) {
    if (!std::isfinite(value) && encoder_.options().encodeNonConformingFloat) {
        encoder_.options().encodeNonConformingFloat(value, encoder_);
        return;
    }
    encoder_.node()->storage = value;
}

void SingleValueEncodingContainer::encode(std::string_view value) {
    // Copies the text, so the node does not depend on the caller's buffer.
    encoder_.node()->storage = std::string(value);
}

KeyedEncodingContainer::KeyedEncodingContainer(Encoder encoder, bool applyKeyStrategy)
    : encoder_(std::move(encoder))
    , applyKeyStrategy_(applyKeyStrategy) {}

// Puts a new, still unwritten node under the key and returns an encoder for it. The coding path
// keeps the key as the caller gave it; only the stored member name goes through encodeKey, which
// sees the whole path with this key last.
Encoder KeyedEncodingContainer::childEncoder(std::string_view key) {
    CodingPath path = appending(encoder_.codingPath(), CodingKey::named(key));
    std::string name(key);
    if (applyKeyStrategy_ && encoder_.options().encodeKey)
        name = encoder_.options().encodeKey(path);
    // std::get throws unless the node holds an object; Encoder::container and dictionaryContainer
    // see to that before they create the container.
    auto& object = std::get<CodingValue::Object>(encoder_.node()->storage);
    auto node = std::make_shared<CodingValue>();
    // Encoding the same name again swaps in the new node at the old position, so the last write
    // wins and names stay unique. An encoder still holding the old node then writes outside the
    // tree.
    bool replaced = false;
    for (auto& [existing, value] : object) {
        if (existing == name) {
            value = node;
            replaced = true;
            break;
        }
    }
    // New names go to the end, so members keep the order in which they were first encoded.
    if (!replaced)
        object.emplace_back(std::move(name), node);
    return Encoder(node, std::move(path), encoder_.sharedOptions());
}

void KeyedEncodingContainer::encodeNil(std::string_view key) {
    // Going through childEncoder gives nulls, nested containers and super encoders the same
    // renaming and replacing as other values.
    childEncoder(key).singleValueContainer().encodeNil();
}

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(std::string_view key) {
    return childEncoder(key).container();
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key) {
    return childEncoder(key).unkeyedContainer();
}

Encoder KeyedEncodingContainer::superEncoder() {
    return childEncoder("super");
}
Encoder KeyedEncodingContainer::superEncoder(std::string_view key) {
    return childEncoder(key);
}

// The node joins the array before it has a value, so the element's index is the new size less one:
// the third child gets index 2. An element whose encoder is never used stays in the array as an
// unwritten node.
Encoder UnkeyedEncodingContainer::childEncoder() {
    auto& array = std::get<CodingValue::Array>(encoder_.node()->storage);
    auto node = std::make_shared<CodingValue>();
    array.push_back(node);
    return Encoder(
        node,
        appending(encoder_.codingPath(), CodingKey::index(static_cast<int>(array.size()) - 1)),
        encoder_.sharedOptions());
}

// Read from the node itself, so elements added through another container on the same array count
// too.
int UnkeyedEncodingContainer::count() const {
    return static_cast<int>(std::get<CodingValue::Array>(encoder_.node()->storage).size());
}

void UnkeyedEncodingContainer::encodeNil() {
    childEncoder().singleValueContainer().encodeNil();
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer() {
    return childEncoder().container();
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer() {
    return childEncoder().unkeyedContainer();
}

// Decoding.

Decoder::Decoder(std::shared_ptr<const CodingValue> root, const CodingValue* node,
                 CodingPath codingPath, std::shared_ptr<const DecodingOptions> options)
    : root_(std::move(root))
    , node_(node ? node : root_.get())
    , codingPath_(std::move(codingPath))
    , options_(std::move(options)) {
    // A null node stands for the root, so this fails only when both are null. The initializer of
    // node_ reads root_, which means root_ must be declared before node_ in the class.
    precondition(node_ != nullptr, "a decoder needs a value");
    if (!options_)
        options_ = std::make_shared<const DecodingOptions>();
}

// The child shares ownership of the root, which keeps the raw node pointer valid even after the
// parent decoder is gone.
Decoder Decoder::child(const CodingValue* node, CodingKey key) const {
    return Decoder(root_, node, appending(codingPath_, std::move(key)), options_);
}

KeyedDecodingContainer Decoder::container() const {
    if (!node_->isObject()) {
        // Null is caught here to give a message about the container; throwTypeMismatch would also
        // report valueNotFound, but in its general wording.
        if (node_->isNull())
            throw DecodingError(DecodingError::Kind::valueNotFound, codingPath_,
                                "Cannot get keyed decoding container -- found null value "
                                "instead.");
        throwTypeMismatch(*this, "Dictionary<String, Any>");
    }
    return KeyedDecodingContainer(*this, true);
}

// Like container(), but decodeKey is not applied, so dictionary keys come back exactly as they are
// stored.
KeyedDecodingContainer Decoder::dictionaryContainer() const {
    if (!node_->isObject())
        throwTypeMismatch(*this, "Dictionary<String, Any>");
    return KeyedDecodingContainer(*this, false);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const {
    if (!node_->isArray()) {
        if (node_->isNull())
            throw DecodingError(DecodingError::Kind::valueNotFound, codingPath_,
                                "Cannot get unkeyed decoding container -- found null value "
                                "instead.");
        throwTypeMismatch(*this, "Array<Any>");
    }
    return UnkeyedDecodingContainer(*this);
}

SingleValueDecodingContainer Decoder::singleValueContainer() const {
    return SingleValueDecodingContainer(*this);
}

// Converts every member name once, up front, so later lookups compare the caller's key with
// converted names. The node must already be an object, as Decoder's two factory methods check. The
// stored pointers stay valid because decoder_ shares ownership of the tree.
KeyedDecodingContainer::KeyedDecodingContainer(Decoder decoder, bool applyKeyStrategy)
    : decoder_(std::move(decoder)) {
    const auto& object = std::get<CodingValue::Object>(decoder_.node().storage);
    members_.reserve(object.size());
    const bool convert = applyKeyStrategy && decoder_.options().decodeKey;
    // Two stored names may convert to the same key. Both are kept: allKeys then lists the key
    // twice, and find returns the earlier one.
    for (const auto& [name, value] : object) {
        if (convert)
            members_.emplace_back(decoder_.options().decodeKey(
                                      appending(decoder_.codingPath(), CodingKey::named(name))),
                                  value.get());
        else
            members_.emplace_back(name, value.get());
    }
}

std::vector<std::string> KeyedDecodingContainer::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(members_.size());
    for (const auto& member : members_)
        keys.push_back(member.first);
    return keys;
}

const CodingValue* KeyedDecodingContainer::find(std::string_view key) const {
    for (const auto& [name, value] : members_)
        if (name == key)
            return value;
    return nullptr;
}

void KeyedDecodingContainer::throwValueNotFound(const Decoder& child, const std::string& type) {
    throw DecodingError(DecodingError::Kind::valueNotFound, child.codingPath(),
                        "Expected " + type + " value but found null instead.");
}

// A missing key is reported at the container's own path, with the key passed separately, because
// there is no node at the longer path. A child's path uses the key that was asked for, not the
// name before conversion.
Decoder KeyedDecodingContainer::childDecoder(std::string_view key) const {
    const CodingValue* value = find(key);
    if (!value)
        throw DecodingError(DecodingError::Kind::keyNotFound, decoder_.codingPath(),
                            "No value associated with key " + quoted(key) + ".",
                            CodingKey::named(key));
    return decoder_.child(value, CodingKey::named(key));
}

// A missing key throws keyNotFound here; it is not treated as null.
bool KeyedDecodingContainer::decodeNil(std::string_view key) const {
    return childDecoder(key).node().isNull();
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(std::string_view key) const {
    return childDecoder(key).container();
}

UnkeyedDecodingContainer
KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const {
    return childDecoder(key).unkeyedContainer();
}

Decoder KeyedDecodingContainer::superDecoder() const {
    return childDecoder("super");
}
Decoder KeyedDecodingContainer::superDecoder(std::string_view key) const {
    return childDecoder(key);
}

// elements_ points into the node's array, which the tree owned through decoder_ keeps alive. It is
// initialized from decoder_, so decoder_ must be declared first.
UnkeyedDecodingContainer::UnkeyedDecodingContainer(Decoder decoder)
    : decoder_(std::move(decoder))
    , elements_(&std::get<CodingValue::Array>(decoder_.node().storage)) {}

// Does not move the index. The callers below advance it after their own step has succeeded, so a
// failed read leaves the container at the same element. At the end, the error's path names the
// index just past the last element.
Decoder UnkeyedDecodingContainer::nextDecoder(const std::string& typeName) const {
    if (isAtEnd())
        throw DecodingError(DecodingError::Kind::valueNotFound,
                            appending(decoder_.codingPath(), CodingKey::index(currentIndex_)),
                            "Unkeyed container is at end (expected " + typeName + ").");
    return decoder_.child((*elements_)[static_cast<std::size_t>(currentIndex_)].get(),
                          CodingKey::index(currentIndex_));
}

void UnkeyedDecodingContainer::throwValueNotFound(const Decoder& child, const std::string& type) {
    throw DecodingError(DecodingError::Kind::valueNotFound, child.codingPath(),
                        "Expected " + type + " but found null instead.");
}

// Moves on only when the element is null. After false the same element is still next and can be
// decoded as a value.
bool UnkeyedDecodingContainer::decodeNil() {
    if (isAtEnd())
        throw DecodingError(DecodingError::Kind::valueNotFound,
                            appending(decoder_.codingPath(), CodingKey::index(currentIndex_)),
                            "Unkeyed container is at end.");
    if (!(*elements_)[static_cast<std::size_t>(currentIndex_)]->isNull())
        return false;
    ++currentIndex_;
    return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer() {
    // container() throws if the element is not an object, so the index moves only afterwards and
    // the element can still be read in another way.
    auto container = nextDecoder("Dictionary<String, Any>").container();
    ++currentIndex_;
    return container;
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer() {
    auto container = nextDecoder("Array<Any>").unkeyedContainer();
    ++currentIndex_;
    return container;
}

Decoder UnkeyedDecodingContainer::superDecoder() {
    Decoder decoder = nextDecoder("Any");
    ++currentIndex_;
    return decoder;
}

// Primitive reads.

bool decodeBool(const Decoder& decoder) {
    // Only a boolean node is accepted; the number 1 is a type mismatch.
    if (auto v = std::get_if<bool>(&decoder.node().storage))
        return *v;
    throwTypeMismatch(decoder, "Bool");
}

// Brings the three number forms to a 64-bit value first and then applies the bounds of the wanted
// type. A number that cannot be represented gives dataCorrupted, and a node that is not a number
// goes to throwTypeMismatch.
std::int64_t decodeSigned(const Decoder& decoder, std::int64_t min, std::int64_t max,
                          const std::string& typeName) {
    const CodingValue& node = decoder.node();
    std::int64_t value = 0;
    if (auto v = std::get_if<std::int64_t>(&node.storage)) {
        value = *v;
    } else if (auto u = std::get_if<std::uint64_t>(&node.storage)) {
        // Compared as unsigned, before the cast, so a value above the signed range cannot turn
        // negative. This relies on max not being negative.
        if (*u > static_cast<std::uint64_t>(max))
            throwDoesNotFit(decoder, typeName);
        value = static_cast<std::int64_t>(*u);
    } else if (auto d = floatingValue(node)) {
        // Whole numbers in [-2^63, 2^63) only.
        if (!(std::trunc(*d) == *d && *d >= -0x1p63 && *d < 0x1p63))
            throwDoesNotFit(decoder, typeName);
        // The test above keeps this cast defined: 2^63 itself does not fit, hence the strict upper
        // bound, and NaN fails the comparisons. 3.0 gives 3, while 3.5 is refused.
        value = static_cast<std::int64_t>(*d);
    } else {
        throwTypeMismatch(decoder, typeName);
    }
    // Narrows to the caller's type: with bounds of -128 and 127, a node holding 300 is refused
    // here.
    if (value < min || value > max)
        throwDoesNotFit(decoder, typeName);
    return value;
}

std::uint64_t decodeUnsigned(const Decoder& decoder, std::uint64_t max,
                             const std::string& typeName) {
    const CodingValue& node = decoder.node();
    std::uint64_t value = 0;
    if (auto v = std::get_if<std::uint64_t>(&node.storage)) {
        value = *v;
    } else if (auto s = std::get_if<std::int64_t>(&node.storage)) {
        // Checked before the cast, which would turn -1 into 2^64 - 1.
        if (*s < 0)
            throwDoesNotFit(decoder, typeName);
        value = static_cast<std::uint64_t>(*s);
    } else if (auto d = floatingValue(node)) {
        // Negative zero passes, as it equals 0, and becomes 0. NaN and infinity fail the
        // comparisons, and 2^64 is already too large.
        if (!(std::trunc(*d) == *d && *d >= 0 && *d < 0x1p64))
            throwDoesNotFit(decoder, typeName);
        value = static_cast<std::uint64_t>(*d);
    } else {
        throwTypeMismatch(decoder, typeName);
    }
    if (value > max)
        throwDoesNotFit(decoder, typeName);
    return value;
}

double decodeDouble(const Decoder& decoder) {
    const CodingValue& node = decoder.node();
    if (auto d = floatingValue(node))
        return *d;
    // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
    if (auto v = std::get_if<std::int64_t>(&node.storage))
        return static_cast<double>(*v);
    if (auto u = std::get_if<std::uint64_t>(&node.storage))
        return static_cast<double>(*u);
    // Text counts as a number only if the hook is set and recognizes it; otherwise it falls
    // through to the type mismatch.
    if (auto s = std::get_if<std::string>(&node.storage);
        s && decoder.options().decodeNonConformingFloat) {
        if (auto value = decoder.options().decodeNonConformingFloat(*s))
            return *value;
    }
    throwTypeMismatch(decoder, "Double");
}

float decodeFloat(const Decoder& decoder) {
    // A float node is returned as it is, without the detour through double.
    if (auto f = std::get_if<float>(&decoder.node().storage))
        return *f;
    if (std::holds_alternative<std::string>(decoder.node().storage) &&
        !decoder.options().decodeNonConformingFloat)
        throwTypeMismatch(decoder, "Float");
    double value = 0;
    try {
        // Reuses the double rules and then rewords a type mismatch to name Float; errors of other
        // kinds pass through unchanged.
        value = decodeDouble(decoder);
    } catch (const DecodingError& error) {
        if (error.kind() == DecodingError::Kind::typeMismatch)
            throwTypeMismatch(decoder, "Float");
        throw;
    }
    // A finite value beyond float's range, such as 1e39, is refused instead of being cast.
    // Infinities and NaN pass, and digits that float cannot hold are rounded away.
    if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max())
        throwDoesNotFit(decoder, "Float");
    return static_cast<float>(value);
}

std::string decodeString(const Decoder& decoder) {
    if (auto s = std::get_if<std::string>(&decoder.node().storage))
        return *s;
    throwTypeMismatch(decoder, "String");
}

// Built-in codable types.

void Codable<Date>::encode(const Date& date, Encoder& encoder) {
    // A date hook takes over completely; without one the date is written as a plain number, not as
    // a date node.
    if (encoder.options().encodeDate)
        encoder.options().encodeDate(date, encoder);
    else
        encoder.singleValueContainer().encode(date.timeIntervalSinceReferenceDate);
}

Date Codable<Date>::decode(Decoder& decoder) {
    // The hook comes first, even for a node that already holds a date. Without it, both a date
    // node and the number written by encode are accepted.
    if (decoder.options().decodeDate)
        return decoder.options().decodeDate(decoder);
    if (auto date = std::get_if<Date>(&decoder.node().storage))
        return *date;
    return Date{decodeDouble(decoder)};
}

void Codable<Data>::encode(const Data& data, Encoder& encoder) {
    if (encoder.options().encodeData) {
        encoder.options().encodeData(data, encoder);
        return;
    }
    // Opened before the loop, so empty data still becomes an empty array and not an unwritten
    // node.
    auto container = encoder.unkeyedContainer();
    for (std::uint8_t byte : data)
        container.encode(byte);
}

Data Codable<Data>::decode(Decoder& decoder) {
    if (decoder.options().decodeData)
        return decoder.options().decodeData(decoder);
    if (auto data = std::get_if<Data>(&decoder.node().storage))
        return *data;
    // Reads back the array of numbers that encode writes by default; a data node was already
    // handled above.
    return Data(decodeValue<std::vector<std::uint8_t>>(decoder));
}

void Codable<UUID>::encode(const UUID& uuid, Encoder& encoder) {
    encoder.singleValueContainer().encode(uuid.uuidString());
}

UUID Codable<UUID>::decode(Decoder& decoder) {
    const std::string text = decodeString(decoder);
    // Text that is not a UUID is dataCorrupted; a node that is not a string has already thrown in
    // decodeString.
    if (auto uuid = UUID::fromString(text))
        return *uuid;
    throw DecodingError(DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                        "Attempted to decode UUID from invalid UUID string.");
}

} // namespace plat
