#pragma once
// JsonWriter: an object tree as JSON text with a chosen indentation and member order.
//
// - indentString absent: one line; present (an empty text too): one member or element per
//   line, each indented by the text once per level, and " : " between key and value.
// - sortKeys: members in ascending text order (code points after canonical normalisation), the
//   names of sortKeyOrder first in the list's order; otherwise in the dictionary's own order.
// - Texts and keys are escaped with stringEncodedForJson, so the output is always JSON; numbers
//   are written as NSNumber.stringValue, numbers made from a Boolean as true and false, absent
//   elements as null.
// - The root must be an array or a dictionary. Failures throw Lrror and return nothing: a value
//   of another kind (a foreign object), NaN or an infinity, a text that is not UTF-8
//   (invalidValue), a dictionary with a key that is not text or not UTF-8
//   (dictionaryWithNoStringKey), or nesting deeper than 512 containers.
// - dest is never cleared: a second write on one writer appends to the first.

#include "tolvane/system/Error.hpp"

#include "platform/foundation/AnyObject.hpp"
#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tz {

class JsonWriter {
public:
    class Lrror final : public Error {
    public:
        enum class Case { dictionaryWithNoStringKey, invalidValue, invalidRootObject };

        static Lrror dictionaryWithNoStringKey(plat::AnyObject dict) {
            return Lrror(Case::dictionaryWithNoStringKey, std::move(dict));
        }
        static Lrror invalidValue(plat::AnyObject value) {
            return Lrror(Case::invalidValue, std::move(value));
        }
        static Lrror invalidRootObject() { return Lrror(Case::invalidRootObject, {}); }

        Case kind() const { return case_; }
        // The dictionary or the value the case carries (a null object for invalidRootObject).
        const plat::AnyObject& object() const { return object_; }
        std::string textualForm() const override;
        int errorCode() const override { return static_cast<int>(case_); }

    private:
        Lrror(Case kind, plat::AnyObject object)
            : case_(kind)
            , object_(std::move(object)) {}
        Case case_;
        plat::AnyObject object_;
    };

    // The names of sortKeyOrder must be distinct.
    JsonWriter(std::optional<std::string> indentString, bool sortKeys,
               std::optional<std::vector<std::string>> sortKeyOrder = std::nullopt);
    virtual ~JsonWriter() = default;

    // The Boolean numbers the writer prints as true and false (as it does every number made
    // from a Boolean).
    static const plat::NSNumber& kTrue();
    static const plat::NSNumber& kFalse();

    // A new writer with a tab as indentation, sorted keys and no custom order.
    static std::string stringFrom(const plat::AnyObject& root);
    static plat::Data dataFrom(const plat::AnyObject& root);

    // Writes the root and a line feed, and returns everything written so far.
    virtual std::string string(const plat::AnyObject& root);
    virtual plat::Data data(const plat::AnyObject& root);

    const std::optional<std::string>& indentString() const { return indentString_; }
    bool sortKeys() const { return sortKeys_; }
    const std::optional<std::vector<std::string>>& sortKeyOrder() const { return sortKeyOrder_; }
    const std::optional<std::unordered_map<std::string, std::int64_t>>&
    sortKeyOrder_customOrderDictionary() const {
        return sortKeyOrder_customOrderDictionary_;
    }
    const std::string& dest() const { return dest_; }
    std::int64_t depth() const { return depth_; }
    const std::string& linePrefix() const { return linePrefix_; }

private:
    void open(char bracket);
    void close(char bracket);
    void writeArray(const plat::NSArray& array);
    void writeDictionary(const plat::NSDictionary& dictionary);
    void writeElement(const std::optional<plat::AnyObject>& element);
    void appendText(const std::string& text);

    const std::optional<std::string> indentString_;
    const bool sortKeys_;
    const std::optional<std::vector<std::string>> sortKeyOrder_;
    const std::optional<std::unordered_map<std::string, std::int64_t>>
        sortKeyOrder_customOrderDictionary_;
    std::string dest_;
    std::int64_t depth_ = 0;
    std::string linePrefix_;
};

} // namespace tz
