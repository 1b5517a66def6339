/*
 * Converts between the coding layer's tree of nodes and property list values, one function for
 * each direction. When encoding, the hooks from options() put dates and data into the tree as leaf
 * nodes, and propertyListValue() then turns the finished tree into a list. When decoding,
 * codingValue() builds the tree that the decoder reads. Both conversions recurse once per level of
 * nesting, and both rely on the same marker text for null.
 */
#include "platform/foundation/PropertyListCoding.hpp"

namespace plat {

namespace {

// Written for a null node and recognised on reading, so the two directions must agree on it. A
// stored string equal to this text is taken for null.
constexpr const char* nullText = "$null";

} // namespace

std::shared_ptr<const EncodingOptions> PropertyListEncoder::options() {
    // Built on the first call and shared afterwards; the hooks capture nothing, so sharing carries
    // no state from one encoder to another.
    static const auto shared = [] {
        auto options = std::make_shared<EncodingOptions>();
        options->encodeDate = [](const Date& date, Encoder& encoder) {
            encoder.singleValueContainer().encodeNode(CodingValue{date});
        };
        options->encodeData = [](const Data& data, Encoder& encoder) {
            encoder.singleValueContainer().encodeNode(CodingValue{data});
        };
        return std::shared_ptr<const EncodingOptions>(std::move(options));
    }();
    return shared;
}

PropertyListValue PropertyListEncoder::propertyListValue(const CodingValue& node) {
    return std::visit(
        [](const auto& v) -> PropertyListValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::same_as<V, std::monostate>) {
                return PropertyListValue::Dictionary{};
            } else if constexpr (std::same_as<V, std::nullptr_t>) {
                return PropertyListValue(nullText);
            } else if constexpr (std::same_as<V, CodingValue::Array>) {
                PropertyListValue::Array array;
                array.reserve(v.size());
                for (const auto& element : v)
                    array.push_back(propertyListValue(*element));
                return array;
            } else if constexpr (std::same_as<V, CodingValue::Object>) {
                PropertyListValue::Dictionary dictionary;
                // A key encoded twice keeps its last value, as in the coding tree.
                for (const auto& [key, value] : v)
                    dictionary.insert_or_assign(key, propertyListValue(*value));
                return dictionary;
            } else {
                // The remaining alternatives are handed to PropertyListValue as they are; dates
                // and data arrive here because of the hooks in options().
                return PropertyListValue(v);
            }
        },
        node.storage);
}

std::shared_ptr<CodingValue> PropertyListDecoder::codingValue(const PropertyListValue& value) {
    auto node = std::make_shared<CodingValue>();
    switch (value.kind()) {
    case PropertyListValue::Kind::boolean:
        node->storage = *value.booleanValue();
        break;
    case PropertyListValue::Kind::integer: {
        const auto integer = *value.integer();
        // The same 64 bits mean different numbers by this flag: all ones is 18446744073709551615
        // when unsigned and -1 when signed.
        if (integer.isUnsigned)
            node->storage = integer.bits;
        else
            node->storage = static_cast<std::int64_t>(integer.bits);
        break;
    }
    case PropertyListValue::Kind::real: {
        const auto real = *value.real();
        // Narrowing keeps the width the list recorded, so a single comes back as a float node.
        if (real.kind == PropertyListValue::RealKind::single)
            node->storage = static_cast<float>(real.value);
        else
            node->storage = real.value;
        break;
    }
    case PropertyListValue::Kind::string:
        if (*value.string() == nullText)
            node->storage = nullptr;
        else
            node->storage = *value.string();
        break;
    case PropertyListValue::Kind::data:
        node->storage = *value.data();
        break;
    case PropertyListValue::Kind::date:
        node->storage = *value.date();
        break;
    case PropertyListValue::Kind::array: {
        CodingValue::Array array;
        array.reserve(value.array()->size());
        for (const auto& element : *value.array())
            array.push_back(codingValue(element));
        node->storage = std::move(array);
        break;
    }
    case PropertyListValue::Kind::dictionary: {
        CodingValue::Object object;
        object.reserve(value.dictionary()->size());
        for (const auto& [key, element] : *value.dictionary())
            object.emplace_back(key, codingValue(element));
        node->storage = std::move(object);
        break;
    }
    }
    return node;
}

} // namespace plat
