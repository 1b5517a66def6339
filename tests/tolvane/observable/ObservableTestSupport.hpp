#pragma once
// Test elements and recording observers for the observable collections: every closure call
// becomes one line of a log, such as "movedMultiple [0, 2] 1 [c, a]".

#include "platform/runtime/TextForms.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace observable_test {

// Keyed by name; equal when the names are (as two versions of one element must be); shown
// as "a", or "a(2)" when it has a rank.
struct Item {
    std::string name;
    int rank = 0;

    const std::string& key() const { return name; }
    std::string description() const {
        return rank == 0 ? name : name + "(" + std::to_string(rank) + ")";
    }
    friend bool operator==(const Item& a, const Item& b) { return a.name == b.name; }
};

// Every field counts.
inline bool sameVersion(const Item& a, const Item& b) {
    return a.name == b.name && a.rank == b.rank;
}
inline bool sameVersions(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameVersion(a[i], b[i]))
            return false;
    }
    return true;
}

// No text form of its own.
struct Opaque {
    int id = 0;
    int key() const { return id; }
    friend bool operator==(const Opaque& a, const Opaque& b) { return a.id == b.id; }
};

inline std::vector<Item> items(std::initializer_list<const char*> names) {
    std::vector<Item> out;
    for (const char* n : names)
        out.push_back({n, 0});
    return out;
}

template <class Range>
std::string list(const Range& elements) {
    std::string out = "[";
    bool first = true;
    for (const auto& e : elements) {
        out += (first ? "" : ", ") + e.description();
        first = false;
    }
    return out + "]";
}

inline std::string positions(const std::vector<std::int64_t>& p) {
    return plat::describe(p);
}

inline std::string names(const std::vector<Item>& elements) {
    std::string out;
    for (const auto& e : elements)
        out += e.description() + " ";
    if (!out.empty())
        out.pop_back();
    return out;
}

template <class Range>
std::vector<Item> contentOf(const Range& range) {
    std::vector<Item> out;
    for (const auto& e : range)
        out.push_back(e);
    return out;
}

// The log is its own owner: it is held by the test, and observers refer to it weakly.
struct Log {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

inline std::shared_ptr<Log> makeLog() {
    return std::make_shared<Log>();
}

inline std::string optionalText(const std::optional<std::string>& text) {
    return text ? *text : "nil";
}

} // namespace observable_test
