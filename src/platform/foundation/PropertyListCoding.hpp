#pragma once
// Codable values to and from property lists.
//
// - Dates and data are stored as the list's own date and data values; integers, reals, texts,
//   Booleans, arrays and dictionaries as theirs.
// - An absent optional is stored as the text "$null" and read back as absent, since property
//   lists have no null.
// - The encoder writes the binary format unless told otherwise; the decoder reads either.
// - A value asked for but never written is stored as an empty dictionary.
// Errors are the coding layer's EncodingError and DecodingError; damaged bytes are the
// serialisation's error.

#include "platform/foundation/PropertyList.hpp"
#include "platform/runtime/Coding.hpp"

#include <memory>

namespace plat {

class PropertyListEncoder {
public:
    PropertyListFormat outputFormat = PropertyListFormat::binary;

    template <CodableValue T>
    Data encode(const T& value) const {
        return PropertyListSerialization::data(encodeToValue(value), outputFormat);
    }

    template <CodableValue T>
    PropertyListValue encodeToValue(const T& value) const {
        auto root = std::make_shared<CodingValue>();
        Encoder encoder(root, {}, options());
        encodeValue(value, encoder);
        if (std::holds_alternative<std::monostate>(root->storage))
            throw EncodingError({},
                                "Top-level " + codingTypeName<T>() + " did not encode any values.");
        return propertyListValue(*root);
    }

    // The property list of an encoded tree.
    static PropertyListValue propertyListValue(const CodingValue& node);

private:
    static std::shared_ptr<const EncodingOptions> options();
};

class PropertyListDecoder {
public:
    template <CodableValue T>
    T decode(const Data& data) const {
        return decodeFromValue<T>(PropertyListSerialization::propertyList(data));
    }

    template <CodableValue T>
    T decodeFromValue(const PropertyListValue& value) const {
        std::shared_ptr<const CodingValue> root = codingValue(value);
        Decoder decoder(root, root.get(), {}, std::make_shared<const DecodingOptions>());
        return decodeValue<T>(decoder);
    }

    // The coding tree of a property list.
    static std::shared_ptr<CodingValue> codingValue(const PropertyListValue& value);
};

} // namespace plat
