#pragma once
// A predicate with a name: two filters are equal when their codes and extras are, whatever
// their functions do.

#include "tolvane/observable/NamedUserInfo.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tz {

template <class Element>
class NamedFilter {
public:
    using FilterBlock = std::function<bool(const Element&)>;

    NamedFilter(std::string code, std::optional<NamedUserInfo> userInfo, FilterBlock filterBlock)
        : code_(std::move(code))
        , filterBlock_(std::make_shared<const FilterBlock>(std::move(filterBlock)))
        , userInfo_(userInfo ? std::move(*userInfo) : NamedUserInfo{}) {}

    const std::string& code() const { return code_; }
    const FilterBlock& filterBlock() const { return *filterBlock_; }
    const NamedUserInfo& userInfo() const { return userInfo_; }

    friend bool operator==(const NamedFilter& a, const NamedFilter& b) {
        return namedEquals(a.code_, a.userInfo_, b.code_, b.userInfo_);
    }

private:
    std::string code_;
    std::shared_ptr<const FilterBlock> filterBlock_; // copies share the function
    NamedUserInfo userInfo_;
};

} // namespace tz
