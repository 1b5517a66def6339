#pragma once
// A data detector for links in free text.
//
// It finds, left to right and without overlaps:
// - web addresses beginning with "http://" or "https://" (any case),
// - bare hosts beginning with "www." followed by at least two more labels, given the http
//   scheme,
// - e-mail addresses (an optional "mailto:" before them is part of the link), given as
//   "mailto:" URLs.
// A host is ASCII letters, digits, "-" and "." with an optional user part and port; a host
// running straight into another letter (an internationalised host) is not taken. Paths, queries
// and fragments run over URL characters and letters, marks and digits of any script; white
// space, emoji, other symbols and punctuation outside ASCII end them. Sentence punctuation at
// the end (". , ! ? ; : '") is left out, and a closing parenthesis only stays when the link
// opened one. Characters a URL may not hold are percent-encoded in the result's URL.
//
// Ranges count UTF-16 code units, as those of RegularExpression do.

#include "platform/foundation/RegularExpression.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class DataDetectorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DataDetectorResult {
    std::uint64_t resultType = 0;
    NSRange range;
    // Absent when the found text does not make a URL.
    std::optional<URL> url;
    friend bool operator==(const DataDetectorResult&, const DataDetectorResult&) = default;
};

class NSDataDetector final {
public:
    enum CheckingType : std::uint64_t {
        link = 1ull << 5,
    };

    // Throws DataDetectorError when no type or a type this detector does not know is asked for.
    static std::shared_ptr<const NSDataDetector> make(std::uint64_t checkingTypes);

    std::uint64_t checkingTypes() const { return checkingTypes_; }
    // Every link of the text, in order.
    std::vector<DataDetectorResult> matches(std::string_view text) const;

private:
    explicit NSDataDetector(std::uint64_t checkingTypes)
        : checkingTypes_(checkingTypes) {}
    std::uint64_t checkingTypes_;
};

} // namespace plat
